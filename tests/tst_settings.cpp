// The INI reader/writer and the three settings files.

#include "Gbk.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Scramble.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// As a Windows program writes it: GBK bytes, CRLF.
QByteArray windowsFile(const QString& text)
{
    // Works on a copy of the text, turning each LF into CRLF before converting to GBK, so tests
    // can write the content with plain "\n".
    return ToGbk(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}
} // namespace

// Runs the INI reader and writer, the settings helpers and the program folder helpers against
// files in one temporary folder.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // Points the settings files at the temporary folder, so Settings reads and writes only there.
    void init() { SetProgramFolder(m_dir.path()); }
    void cleanup()
    {
        // Removes the files each test left, so the next test starts as on a first run with no
        // settings files.
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
        SetProgramFolder(QString());
    }
    void readsWindowsFiles();
    void userProgramFolder_data();
    void userProgramFolder();
    void userProgramFolderIsTheClientsAppData();
    void integers_data();
    void integers();
    void writeChangesOnlyItsKey();
    void writeCreatesFileSectionKey();
    void writeKeepsLineEndings();
    void longValuesCut();
    void unwritableFolder();
    void firstRunDefaults();
    void savedLoginRoundTrip();
    void savedLoginDamaged_data();
    void savedLoginDamaged();
    void subjectAndSkin();
    void secondWriteChangesNoByte_data();
    void secondWriteChangesNoByte();
    void valuesStayOneLine_data();
    void valuesStayOneLine();
    void savedLoginOneRewriteOwnerOnly();
    void savedLoginRefusesWhatScramblingCannotCarry_data();
    void savedLoginRefusesWhatScramblingCannotCarry();
    void atomicWriteKeepsOldFileOnFailure();

private:
    // Lives as long as the test object, so every test shares the same temporary folder, emptied
    // between tests.
    QTemporaryDir m_dir;
};

void TestSettings::readsWindowsFiles()
{
    const QString file = m_dir.filePath(QStringLiteral("Subject.dll"));
    // Only the [Subject] section counts. Its key " id " and value " 12 " are trimmed, and the GBK
    // name is decoded.
    WriteBytes(file, windowsFile(QStringLiteral("[other]\nID=5\n\n[Subject]\n  id = 12 \nName=计算机基础及MS Office应用\n")));
    int id = 0;
    QString name;
    Settings::ReadSubject(&id, &name);
    QCOMPARE(id, 12);
    QCOMPARE(name, QStringLiteral("计算机基础及MS Office应用"));
    const TIniFile ini(file);
    // Section names match regardless of case ("SUBJECT" finds "[Subject]"); a missing key or
    // section returns the default.
    QCOMPARE(ini.ReadString(QStringLiteral("SUBJECT"), QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(ini.ReadString(QStringLiteral("nosection"), QStringLiteral("ID"), QStringLiteral("def")), QStringLiteral("def"));
    // Key names match regardless of case as well: "id" finds ID=5 in [other].
    QCOMPARE(ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("id"), 0), 5);
}

void TestSettings::integers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "5" << 5;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("hex 0x") << "0x1A" << 26;
    QTest::newRow("hex dollar") << "$10" << 16;
    // $FFFFFFFF fits 32 bits unsigned and wraps to -1 as a signed int.
    QTest::newRow("hex wraps") << "$FFFFFFFF" << -1;
    QTest::newRow("text") << "abc" << 99;
    // The whole value must be an integer; trailing text, an empty value, overflow beyond int and a
    // decimal point all give the default 99.
    QTest::newRow("trailing text") << "5x" << 99;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("too large") << "99999999999" << 99;
    QTest::newRow("decimal point") << "1.5" << 99;
}

void TestSettings::integers()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const QString file = m_dir.filePath(QStringLiteral("Config.dll"));
    WriteBytes(file, windowsFile(QStringLiteral("[CNFG]\nSKIN=") + value + QStringLiteral("\n")));
    QCOMPARE(TIniFile(file).ReadInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 99), expected);
}

void TestSettings::writeChangesOnlyItsKey()
{
    const QString file = m_dir.filePath(QStringLiteral("UserInfo.dll"));
    const QByteArray before = windowsFile(QStringLiteral("; 注释\n[USER]\nSAVE=1\nTELNO=AA\nPWD=BB\n\n[OTHER]\nX=中文\n"));
    WriteBytes(file, before);
    TIniFile ini(file);
    QString error;
    // The line for the key is replaced in place, in the case given ("telno"). The comment, the
    // other keys, the blank line and the other section keep their bytes.
    QVERIFY(ini.WriteString(QStringLiteral("user"), QStringLiteral("telno"), QStringLiteral("CCDD"), &error));
    QCOMPARE(ReadBytes(file), windowsFile(QStringLiteral("; 注释\n[USER]\nSAVE=1\ntelno=CCDD\nPWD=BB\n\n[OTHER]\nX=中文\n")));
    // A new key goes at the end of its section, before the blank line that separates it from
    // [OTHER].
    QVERIFY(ini.WriteString(QStringLiteral("USER"), QStringLiteral("NEW"), QStringLiteral("值"), &error));
    QCOMPARE(ReadBytes(file), windowsFile(QStringLiteral("; 注释\n[USER]\nSAVE=1\ntelno=CCDD\nPWD=BB\nNEW=值\n\n[OTHER]\nX=中文\n")));
    QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("X"), QString()), QStringLiteral("中文"));
}

void TestSettings::writeCreatesFileSectionKey()
{
    const QString file = m_dir.filePath(QStringLiteral("Config.dll"));
    QString error;
    TIniFile ini(file);
    // A missing file is created with CRLF line breaks.
    QVERIFY(ini.WriteInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 5, &error));
    QCOMPARE(ReadBytes(file), QByteArray("[CNFG]\r\nSKIN=5\r\n"));
    // A missing section is appended after the last line of the file.
    QVERIFY(ini.WriteString(QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("v"), &error));
    QCOMPARE(ReadBytes(file), QByteArray("[CNFG]\r\nSKIN=5\r\n[B]\r\nK=v\r\n"));
    QCOMPARE(TIniFile(file).ReadInteger(QStringLiteral("cnfg"), QStringLiteral("skin"), 1), 5);
}

void TestSettings::writeKeepsLineEndings()
{
    const QString file = m_dir.filePath(QStringLiteral("Config.dll"));
    // A file with LF breaks keeps LF when a value in it is rewritten.
    WriteBytes(file, "[CNFG]\nSKIN=2\n");
    QString error;
    QVERIFY(TIniFile(file).WriteInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 3, &error));
    QCOMPARE(ReadBytes(file), QByteArray("[CNFG]\nSKIN=3\n"));
}

void TestSettings::longValuesCut()
{
    const QString file = m_dir.filePath(QStringLiteral("Subject.dll"));
    // 2047 bytes: 1023 Chinese characters and one more byte would split the 1024th.
    WriteBytes(file, "[S]\r\nK=" + ToGbk(QString(1500, QChar(0x4E2D))) + "\r\n");
    // Every character here takes two GBK bytes. The read stops at 2047 bytes, which would end
    // halfway through the 1024th character, so that half is dropped and 1023 characters remain.
    const QString value = TIniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString());
    QCOMPARE(value, QString(1023, QChar(0x4E2D)));
    WriteBytes(file, "[S]\r\nK=" + QByteArray(3000, 'a') + "\r\n");
    // Single-byte text is cut at exactly 2047 bytes: 3000 'a's come back as 2047.
    QCOMPARE(TIniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()).size(), 2047);
}

void TestSettings::unwritableFolder()
{
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    WriteBytes(blocker, "x");
    SetProgramFolder(blocker); // a "folder" that is a file: nothing can be created inside
    QString error;
    // The error names the file it could not write, in native separators.
    QVERIFY(!Settings::WriteSkin(4, &error));
    QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(blocker + QStringLiteral("/Config.dll"))));
    QVERIFY(!Settings::WriteSavedLogin(true, QStringLiteral("1"), QStringLiteral("2"), &error));
    QVERIFY(error.contains(QLatin1String("UserInfo.dll")));
    // A failed write leaves no skin stored, so reading falls back to the default 1.
    QCOMPARE(Settings::ReadSkin(), 1);
}

void TestSettings::firstRunDefaults()
{
    // With no files in the program folder every setting is its default: nothing remembered, skin 1
    // and subject -1 with its fixed name.
    const TSavedLogin saved = Settings::ReadSavedLogin();
    QVERIFY(!saved.Remember);
    QVERIFY(saved.TelNo.isEmpty() && saved.Password.isEmpty());
    QCOMPARE(Settings::ReadSkin(), 1);
    int id = 0;
    QString name;
    Settings::ReadSubject(&id, &name);
    QCOMPARE(id, -1);
    QCOMPARE(name, QStringLiteral("未选择科目"));
}

void TestSettings::savedLoginRoundTrip()
{
    QString error;
    QVERIFY(Settings::WriteSavedLogin(true, QStringLiteral("13800138000"), QStringLiteral("密码abc"), &error));
    const TIniFile ini(Settings::UserInfoFile());
    const QString tel1 = ini.ReadString(QStringLiteral("USER"), QStringLiteral("TELNO"), QString());
    QCOMPARE(ini.ReadInteger(QStringLiteral("USER"), QStringLiteral("SAVE"), 0), 1);
    // The stored phone number is scrambled: 11 digits become 24 characters, never the number
    // itself.
    QCOMPARE(tel1.size(), 24);
    TSavedLogin saved = Settings::ReadSavedLogin();
    QVERIFY(saved.Remember);
    QCOMPARE(saved.TelNo, QStringLiteral("13800138000"));
    QCOMPARE(saved.Password, QStringLiteral("密码abc"));

    QVERIFY(Settings::WriteSavedLogin(false, QStringLiteral("13800138000"), QStringLiteral("x"), &error));
    // Not remembering writes SAVE=0 and empties both values, whatever phone number and password
    // were passed.
    QCOMPARE(ReadBytes(Settings::UserInfoFile()), QByteArray("[USER]\r\nSAVE=0\r\nTELNO=\r\nPWD=\r\n"));
    saved = Settings::ReadSavedLogin();
    QVERIFY(!saved.Remember);
    QVERIFY(saved.TelNo.isEmpty());
}

void TestSettings::savedLoginDamaged_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("pwd");
    // Well-formed scrambled values built from two different start values.
    const QString tel = ScrambleTextFrom(QStringLiteral("139"), TelNoKey, 9);
    const QString pwd = ScrambleTextFrom(QStringLiteral("pw"), PasswordKey, 200);
    // With SAVE=1 but no phone number, nothing is restored, not even the valid password.
    QTest::newRow("save 1, empty telno") << "[USER]\nSAVE=1\nTELNO=\nPWD=" + pwd << true << "" << "";
    // A password that cannot be unscrambled is dropped while the phone number is kept.
    QTest::newRow("save 1, damaged pwd") << "[USER]\nSAVE=1\nTELNO=" + tel + "\nPWD=ZZ" << true << "139" << "";
    // Only SAVE=1 restores anything; 0 and 2 both ignore the stored values.
    QTest::newRow("save 0 with values") << "[USER]\nSAVE=0\nTELNO=" + tel + "\nPWD=" + pwd << false << "" << "";
    QTest::newRow("save 2") << "[USER]\nSAVE=2\nTELNO=" + tel + "\nPWD=" + pwd << false << "" << "";
    QTest::newRow("both good") << "[USER]\nSAVE=1\nTELNO=" + tel + "\nPWD=" + pwd << true << "139" << "pw";
}

void TestSettings::savedLoginDamaged()
{
    QFETCH(QString, content);
    QFETCH(bool, remember);
    QFETCH(QString, tel);
    QFETCH(QString, pwd);
    WriteBytes(Settings::UserInfoFile(), windowsFile(content + QStringLiteral("\n")));
    const TSavedLogin saved = Settings::ReadSavedLogin();
    QCOMPARE(saved.Remember, remember);
    QCOMPARE(saved.TelNo, tel);
    QCOMPARE(saved.Password, pwd);
}

void TestSettings::subjectAndSkin()
{
    QString error;
    QVERIFY(Settings::WriteSubject(12, QStringLiteral("一级MS"), &error));
    QVERIFY(Settings::WriteSkin(5, &error));
    // The subject file is written in GBK with CRLF breaks and keys in upper case.
    QCOMPARE(ReadBytes(Settings::SubjectFile()), ToGbk(QStringLiteral("[SUBJECT]\r\nID=12\r\nNAME=一级MS\r\n")));
    int id = 0;
    QString name;
    Settings::ReadSubject(&id, &name);
    QCOMPARE(id, 12);
    QCOMPARE(name, QStringLiteral("一级MS"));
    QCOMPARE(Settings::ReadSkin(), 5);
}

void TestSettings::secondWriteChangesNoByte_data()
{
    QTest::addColumn<QByteArray>("before");
    // Files whose breaks mix LF with stray CRs; after the first write they must have one kind of
    // break and no "\r\r".
    QTest::newRow("LF, last line ending in CR CR") << QByteArray("[CNFG]\nSKIN=2\nA=1\r\r");
    QTest::newRow("LF, CR CR LF at the end") << QByteArray("[CNFG]\nSKIN=2\nA=1\r\r\n");
    QTest::newRow("CRLF") << QByteArray("[CNFG]\r\nSKIN=2\r\n");
    QTest::newRow("LF") << QByteArray("[CNFG]\nSKIN=2\n");
    QTest::newRow("no final break") << QByteArray("[CNFG]\r\nSKIN=2");
    QTest::newRow("empty") << QByteArray();
}

void TestSettings::secondWriteChangesNoByte()
{
    QFETCH(QByteArray, before);
    const QString file = m_dir.filePath(QStringLiteral("Config.dll"));
    WriteBytes(file, before);
    QString error;
    QVERIFY(TIniFile(file).WriteInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 3, &error));
    const QByteArray first = ReadBytes(file);
    QCOMPARE(TIniFile(file).ReadInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 0), 3);
    // Writing the same value a second time must leave every byte of the file as it was.
    QVERIFY(TIniFile(file).WriteInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 3, &error));
    QCOMPARE(ReadBytes(file), first);
    // One kind of line break throughout.
    QVERIFY(first.count("\r\n") == 0 || first.count("\r\n") == first.count('\n'));
    QVERIFY(!first.contains("\r\r"));
}

void TestSettings::valuesStayOneLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    // Every line break in a value becomes a space, so a value can never start a new key or section
    // line.
    QTest::newRow("LF and a key") << "一级\nID=99" << "一级 ID=99";
    // CRLF is one break and so becomes one space, not two.
    QTest::newRow("CRLF and a section") << "a\r\n[SUBJECT]\r\nID=98" << "a [SUBJECT] ID=98";
    QTest::newRow("lone CR") << "a\rID=97" << "a ID=97";
    // Two breaks in a row are two spaces.
    QTest::newRow("two breaks") << "a\n\nb" << "a  b";
    // A NUL character is removed, not replaced with a space.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "ab";
}

void TestSettings::valuesStayOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QString error;
    QVERIFY(Settings::WriteSubject(12, name, &error));
    // The written line and the read value both show the cleaned value.
    QCOMPARE(ReadBytes(Settings::SubjectFile()), ToGbk(QStringLiteral("[SUBJECT]\r\nID=12\r\nNAME=") + stored + QStringLiteral("\r\n")));
    int id = 0;
    QString read;
    Settings::ReadSubject(&id, &read);
    QCOMPARE(id, 12);
    QCOMPARE(read, stored);
}

void TestSettings::savedLoginOneRewriteOwnerOnly()
{
    // A file from the Windows client, readable by everyone.
    const QString file = Settings::UserInfoFile();
    // windowsFile gives the file CRLF breaks and GBK, and the rewrite must keep both and the
    // [OTHER] section.
    WriteBytes(file, windowsFile(QStringLiteral("[USER]\nSAVE=1\nTELNO=0011\nPWD=0022\n[OTHER]\nK=v\n")));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QString error;
    QVERIFY(Settings::WriteSavedLogin(false, QString(), QString(), &error));
    QCOMPARE(ReadBytes(file), windowsFile(QStringLiteral("[USER]\nSAVE=0\nTELNO=\nPWD=\n[OTHER]\nK=v\n")));
    // ReadUser and WriteUser are masked out because Qt reports them for the current user. The
    // remaining bits must be owner read and write only, with group and other read gone.
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A second write, remembering the login this time, keeps the owner-only permissions.
    QVERIFY(Settings::WriteSavedLogin(true, QStringLiteral("13800138000"), QStringLiteral("pw"), &error));
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Nothing but the file itself is left in the folder.
    QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("UserInfo.dll")});
}

void TestSettings::savedLoginRefusesWhatScramblingCannotCarry_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("GBK byte 0xFF") << QString(QChar(0xF8F5));
    QTest::newRow("no GBK form") << QString::fromUtf16(u"pw\U0001F600");
    QTest::newRow("replacement character") << QStringLiteral("a") + QChar(QChar::ReplacementCharacter);
}

void TestSettings::savedLoginRefusesWhatScramblingCannotCarry()
{
    QFETCH(QString, password);
    // CanScramble refuses each of these passwords before anything is written.
    QVERIFY(!CanScramble(password));
    // The algorithm itself loses it for some start value.
    bool lost = false;
    // Scrambles with every start value from 0 to 255 and stops at the first round trip that does
    // not give back the password.
    for (int start = 0; start < 256 && !lost; ++start)
        lost = UnscrambleText(ScrambleTextFrom(password, PasswordKey, start), PasswordKey) != password;
    QVERIFY(lost);
    QString error;
    QVERIFY(Settings::WriteSavedLogin(true, QStringLiteral("13800138000"), QStringLiteral("ok"), &error));
    const QByteArray before = ReadBytes(Settings::UserInfoFile());
    // A password CanScramble refuses makes the write fail with an error naming UserInfo.dll.
    QVERIFY(!Settings::WriteSavedLogin(true, QStringLiteral("13800138000"), password, &error));
    QVERIFY(error.contains(QLatin1String("UserInfo.dll")));
    // The refused write leaves the login stored before it byte for byte.
    QCOMPARE(ReadBytes(Settings::UserInfoFile()), before);
    // Every text it can carry still goes the described way.
    QVERIFY(CanScramble(QStringLiteral("密码abc~!")));
}

void TestSettings::atomicWriteKeepsOldFileOnFailure()
{
    const QString file = m_dir.filePath(QStringLiteral("Config.dll"));
    // Without a FileAccess argument the write uses the default access.
    QVERIFY(WriteFileAtomically(file, "old"));
    // A folder where the temporary file would go: the rename cannot happen.
    const QString folderFile = m_dir.filePath(QStringLiteral("sub"));
    // The target path is made a folder, so no file can replace it.
    QDir().mkpath(folderFile + QStringLiteral("/Config.dll"));
    QVERIFY(!WriteFileAtomically(folderFile + QStringLiteral("/Config.dll"), "new"));
    // A target whose parent folder does not exist fails as well.
    QVERIFY(!WriteFileAtomically(m_dir.filePath(QStringLiteral("missing/x.dll")), "new"));
    // Neither failed write touched the existing file.
    QCOMPARE(ReadBytes(file), QByteArray("old"));
    // FileAccess::OwnerOnly gives the written file owner read and write only.
    QVERIFY(WriteFileAtomically(file, "new", FileAccess::OwnerOnly));
    QCOMPARE(ReadBytes(file), QByteArray("new"));
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Removes the folder tree by hand, since cleanup deletes only files at the top of the
    // temporary folder.
    QDir(folderFile).removeRecursively();
}

void TestSettings::userProgramFolder_data()
{
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("userHasBank");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bankAfter");
    // The copy happens only when the user folder has no bank yet; an existing user bank is never
    // overwritten.
    QTest::newRow("first start: the shipped bank is copied") << true << false << true << QByteArray("shipped bank");
    QTest::newRow("later starts: the user's bank stays") << true << true << true << QByteArray("user's bank");
    QTest::newRow("nothing shipped: refused, no bank") << false << false << false << QByteArray("<missing>");
}

void TestSettings::userProgramFolder()
{
    QFETCH(bool, shipped);
    QFETCH(bool, userHasBank);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bankAfter);
    QTemporaryDir root;
    const QString install = root.filePath(QStringLiteral("install/"));
    // The user folder is not created here; PrepareUserProgramFolder has to make it.
    const QString user = root.filePath(QStringLiteral("home/.local/share/yanqiao/"));
    QDir().mkpath(install);
    if (shipped)
        WriteBytes(install + QStringLiteral("TKDB.db"), "shipped bank");
    if (userHasBank)
        WriteBytes(user + QStringLiteral("TKDB.db"), "user's bank");
    QString error;
    // The return value and an empty error must agree: success has no error text, failure always
    // has one.
    QCOMPARE(PrepareUserProgramFolder(install, user, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    QCOMPARE(ReadBytes(user + QStringLiteral("TKDB.db")), bankAfter);
    // After a failure the user folder holds no file, not even a partial copy.
    QCOMPARE(FilesIn(user), ok ? QStringList{QStringLiteral("TKDB.db")} : QStringList{}); // no partial copy left
    // A freshly copied bank must give other users neither read nor write access.
    if (ok && !userHasBank)
        QCOMPARE(QFileInfo(user + QStringLiteral("TKDB.db")).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

void TestSettings::userProgramFolderIsTheClientsAppData()
{
    const QString before = QCoreApplication::applicationName();
    // The location is computed under the name "yanqiao" and the application name is restored
    // afterwards, so later tests see the test program's own name.
    QCoreApplication::setApplicationName(QStringLiteral("yanqiao"));
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    QCoreApplication::setApplicationName(before);
    // The same folder whichever program of the set asks.
    QCOMPARE(UserProgramFolder(), appData);
    // Tests and the build folder: one folder for both kinds of file.
    QCOMPARE(ShippedFolder(), ProgramFolder());
}

// QTEST_MAIN builds the main function that runs every private slot, with init before and cleanup
// after each one.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

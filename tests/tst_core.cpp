// Skins, login tokens, decompression and credential scrambling.

#include "ProgramFolder.h"
#include "Scramble.h"
#include "Skins.h"
#include "TestSupport.h"
#include "UnCompress.h"
#include "exam/ExamWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QStyle>
#include <QStyleOptionButton>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {
// Compresses the whole buffer in a single zlib call at level 9. The output buffer is sized by
// compressBound, the worst case for this input length, so the call has room for any result.
QByteArray zlibBytes(const QByteArray& plain)
{
    uLongf len = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(len), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(plain.constData()),
              static_cast<uLong>(plain.size()), 9);
    // compress2 writes the number of bytes it produced back into len, so this trims the buffer to
    // the actual compressed stream.
    out.resize(static_cast<qsizetype>(len));
    return out;
}

// Renders the button off screen with grab() and returns the colour of one pixel near its left
// edge, halfway down.
QColor buttonColour(QPushButton& button)
{
    // A fixed 80×30 size puts the sampled pixel at the same spot on every button, whatever the
    // caption's width.
    button.resize(80, 30);
    const QImage img = button.grab().toImage();
    return img.pixelColor(5, img.height() / 2); // inside the border, clear of the caption
}
// How many pixels inside an indicator stand out from its fill (its most
// common colour): the tick, if there is one.
int markPixels(const QImage& indicator)
{
    // Shrinking the rectangle by two pixels on each side keeps the indicator's frame out of the
    // count. If the indicator is four pixels or less across, nothing is left: the loops never run,
    // and the result is 0.
    const QImage inner = indicator.copy(indicator.rect().adjusted(2, 2, -2, -2));
    QHash<QRgb, int> counts;
    for (int y = 0; y < inner.height(); ++y)
        for (int x = 0; x < inner.width(); ++x)
            ++counts[inner.pixel(x, y)];
    // The fill is the most frequent exact colour. Only a strictly larger count replaces it, so on
    // a tie the colour the hash visits first wins.
    QRgb fill = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    int marks = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // This is a Manhattan distance over red, green and blue, with alpha ignored, so it ranges
        // from 0 to 765. Against a white fill, a grey of (200,200,200) scores 165 and counts as a
        // mark. A grey of (230,230,230) scores 75 and does not, which keeps faint anti-aliased
        // edges out.
        const int distance = qAbs(qRed(it.key()) - qRed(fill)) + qAbs(qGreen(it.key()) - qGreen(fill)) + qAbs(qBlue(it.key()) - qBlue(fill));
        if (distance > 100)
            marks += it.value();
    }
    return marks;
}

// Builds a check box that is never shown and crops its rendered image to the indicator rectangle
// that the current style reports for it.
QImage checkBoxIndicator(bool checked, bool enabled)
{
    QCheckBox box(QStringLiteral("提示正确答案"));
    box.setChecked(checked);
    box.setEnabled(enabled);
    // Polishing first applies the current application style sheet, so sizeHint and the indicator
    // rectangle reflect the active skin.
    box.ensurePolished();
    box.resize(box.sizeHint());
    QStyleOptionButton opt;
    // initFrom copies the widget's rect, state and palette into the option, so subElementRect
    // measures the indicator at the box's real size.
    opt.initFrom(&box);
    return box.grab().toImage().copy(box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, &box));
}
} // namespace

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every test function. Clearing the application style sheet stops
    // one test's skin from colouring the pixels that the next test samples.
    void cleanup() { qApp->setStyleSheet(QString()); }
    void skinsAreCompleteAndDistinct();
    void changeSkinRestylesOpenWindows();
    void changeSkinIgnoresOtherNumbers_data();
    void changeSkinIgnoresOtherNumbers();
    void checkedBoxShowsTick_data();
    void checkedBoxShowsTick();
    void loginTokens();
    void decompressFile();
    void decompressBrokenOrMissing();
    void scrambleForm();
    void scrambleFixedVectors_data();
    void scrambleFixedVectors();
    void scrambleRoundTripEveryByte();
    void scrambleRoundTripText_data();
    void scrambleRoundTripText();
    void unscrambleErrors_data();
    void unscrambleErrors();
};

void TestCore::skinsAreCompleteAndDistinct()
{
    // Exactly six skins are named. File names are checked at both ends of the 1-based numbering.
    QCOMPARE(TSkinData::Names().size(), 6);
    QCOMPARE(TSkinData::StoredSkinFile(1), QStringLiteral("Charm.skn"));
    QCOMPARE(TSkinData::StoredSkinFile(6), QStringLiteral("Office2019_Blue.skn"));
    QSet<QString> sheets;
    for (int n = 1; n <= 6; ++n) {
        QString sheet;
        // StyleSheet reports success through its return value and passes the sheet back through
        // the pointer.
        QVERIFY(TSkinData::StyleSheet(n, &sheet));
        QVERIFY(sheet.contains(QLatin1String("\"Microsoft YaHei\"")));
        // Each selector is checked separately, and a missing one fails with its own text as the
        // message.
        for (const char* kind : {"QPushButton:hover", "QPushButton:pressed", "QPushButton:disabled", "QPushButton:checked",
                                 "QLineEdit", "QListView", "QTabBar::tab", "QCheckBox::indicator", "QRadioButton::indicator",
                                 "QScrollBar", "QStatusBar", "QComboBox", "QSlider", "QGroupBox", "QMessageBox", "QHeaderView"})
            QVERIFY2(sheet.contains(QLatin1String(kind)), kind);
        // Every @NAME@ of the template was filled from the palette.
        QVERIFY2(!sheet.contains(QLatin1Char('@')), qPrintable(sheet.mid(sheet.indexOf(QLatin1Char('@')), 40)));
        sheets.insert(sheet);
    }
    // The set drops equal sheets, so a size of six means no two skins produce the same style
    // sheet.
    QCOMPARE(sheets.size(), 6);
}

void TestCore::changeSkinRestylesOpenWindows()
{
    TBankFixture bank;
    QPushButton one(QStringLiteral("一")), two(QStringLiteral("二"));
    // Both buttons are shown, so they are already open when the skin changes, and both must pick
    // up the new sheet.
    one.show();
    two.show();
    bank.Module->ChangeSkin(5);
    const QColor win10 = buttonColour(one);
    QCOMPARE(buttonColour(two), win10);
    bank.Module->ChangeSkin(1);
    const QColor charm = buttonColour(one);
    QCOMPARE(buttonColour(two), charm);
    // The two skins must give different button colours. Without this check, the test would pass
    // even if ChangeSkin did nothing, since both buttons would still match.
    QVERIFY(charm != win10);
    // Applied reports the number of the skin last applied, here the second call's 1.
    QCOMPARE(bank.Module->SkinData.Applied(), 1);
}

void TestCore::changeSkinIgnoresOtherNumbers_data()
{
    QTest::addColumn<int>("number");
    // The valid skins are 1 to 6. These rows cover the numbers just outside that range at both
    // ends, plus a negative one.
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void TestCore::changeSkinIgnoresOtherNumbers()
{
    QFETCH(int, number);
    TBankFixture bank;
    // A valid skin is applied first, so there is a known sheet and number to compare against after
    // the invalid call.
    bank.Module->ChangeSkin(3);
    const QString sheet = qApp->styleSheet();
    bank.Module->ChangeSkin(number);
    QCOMPARE(qApp->styleSheet(), sheet);
    QCOMPARE(bank.Module->SkinData.Applied(), 3);
}

void TestCore::checkedBoxShowsTick_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("enabled");
    // Each skin is tried both enabled and disabled, because disabled indicators are drawn with
    // their own colours.
    for (int n = 1; n <= TSkinData::Count; ++n) {
        QTest::addRow("skin %d", n) << n << true;
        QTest::addRow("skin %d, disabled", n) << n << false;
    }
}

// A ticked check box shows a tick in every skin, not only a filled square;
// the exam's answer boxes keep the tick they draw themselves.
void TestCore::checkedBoxShowsTick()
{
    QFETCH(int, number);
    QFETCH(bool, enabled);
    TSkinData skins;
    // Apply accepts every number from 1 to Count.
    QVERIFY(skins.Apply(number));
    const QImage ticked = checkBoxIndicator(true, enabled);
    const QImage clear = checkBoxIndicator(false, enabled);
    QVERIFY(!ticked.isNull());
    // A tick needs at least ten pixels that contrast with the fill. On failure, the message shows
    // the actual count.
    QVERIFY2(markPixels(ticked) >= 10, qPrintable(QString::number(markPixels(ticked))));
    // A clear box must have no contrasting pixels at all. This proves the frame and fill alone
    // never reach the tick threshold.
    QCOMPARE(markPixels(clear), 0);

    TOptionBox option;
    option.setText(QStringLiteral("A.1946年"));
    option.setChecked(true);
    option.setEnabled(enabled);
    option.ensurePolished();
    QStyleOptionButton opt;
    opt.initFrom(&option);
    // The answer box's indicator is located from the style's indicator metrics rather than
    // subElementRect. It is taken as an iw×ih rectangle two pixels from the left and centred
    // vertically: with a height of 30 and ih of 16, the top is at y = 7.
    const int iw = option.style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, &option);
    const int ih = option.style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, &option);
    const QImage answer = option.grab().toImage().copy(QRect(2, (option.height() - ih) / 2, iw, ih));
    QVERIFY(markPixels(answer) >= 10);
}

void TestCore::loginTokens()
{
    const QString a = NewLoginToken();
    const QString b = NewLoginToken();
    // A token is exactly 32 upper-case hexadecimal digits. Lower-case digits or any other length
    // fail the match.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(form.match(b).hasMatch());
    // Two consecutive calls must not return the same token.
    QVERIFY(a != b);
}

void TestCore::decompressFile()
{
    QTemporaryDir dir;
    // Larger than several read buffers, so the loop runs more than once.
    QByteArray plain;
    // Each entry is i×7919 in decimal followed by a comma. The largest product, 19999×7919 =
    // 158,372,081, still fits in an int.
    for (int i = 0; i < 20000; ++i)
        plain += QByteArray::number(i * 7919) + ',';
    WriteBytes(dir.filePath(QStringLiteral("in.z")), zlibBytes(plain));
    // The output file already holds other bytes. The exact comparison below shows that
    // DecompressFile replaces the contents rather than appending to them or writing over the
    // start.
    WriteBytes(dir.filePath(QStringLiteral("out.bin")), "old content that is longer than nothing");
    DecompressFile(dir.filePath(QStringLiteral("in.z")), dir.filePath(QStringLiteral("out.bin")));
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("out.bin"))), plain);
}

void TestCore::decompressBrokenOrMissing()
{
    QTemporaryDir dir;
    // A missing input file must not create the target at all.
    DecompressFile(dir.filePath(QStringLiteral("missing.z")), dir.filePath(QStringLiteral("target")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("target"))));

    WriteBytes(dir.filePath(QStringLiteral("garbage.z")), "this is not a zlib stream at all");
    DecompressFile(dir.filePath(QStringLiteral("garbage.z")), dir.filePath(QStringLiteral("g.out")));
    // Input that is not zlib data still creates the target, but leaves it empty.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("g.out"))));
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("g.out"))), QByteArray());

    // A stream cut short keeps what was inflated before the cut.
    QByteArray plain(200000, 'x');
    // Every third byte becomes a letter, so the data does not collapse into a tiny stream. Half of
    // the packed bytes then ends partway through the data.
    for (int i = 0; i < plain.size(); i += 3)
        plain[i] = static_cast<char>('a' + i % 26);
    const QByteArray packed = zlibBytes(plain);
    WriteBytes(dir.filePath(QStringLiteral("cut.z")), packed.left(packed.size() / 2));
    DecompressFile(dir.filePath(QStringLiteral("cut.z")), dir.filePath(QStringLiteral("cut.out")));
    const QByteArray partial = ReadBytes(dir.filePath(QStringLiteral("cut.out")));
    QVERIFY(partial.size() < plain.size());
    // The partial output must be an exact prefix of the original, not just any shorter text.
    QVERIFY(plain.startsWith(partial));

    QByteArray inflated;
    // InflateBytes reports a truncated stream as a failure. The same buffer is then reused, and
    // after a successful call it must hold exactly the plain data.
    QVERIFY(!InflateBytes(packed.left(packed.size() / 2), &inflated));
    QVERIFY(InflateBytes(packed, &inflated));
    QCOMPARE(inflated, plain);
}

void TestCore::scrambleForm()
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]*$"));
    const QString tel = QStringLiteral("13800138000");
    const QString a = ScrambleText(tel, TelNoKey);
    // The output has one hex pair for the random start value plus one pair per encoded byte. The
    // 11-digit number gives 2 × 12 = 24 characters, and empty text gives just the start pair, so
    // 2.
    QCOMPARE(a.size(), 2 * (tel.size() + 1));
    QVERIFY(hex.match(a).hasMatch());
    QCOMPARE(ScrambleText(QString(), TelNoKey).size(), 2);
    // GBK bytes: two Chinese characters are four bytes.
    QCOMPARE(ScrambleText(QStringLiteral("密码"), PasswordKey).size(), 10);
    // Two scrambles of one text differ (start values drawn at random; 20 tries
    // all equal would need 20 equal draws out of 256).
    bool differed = false;
    // The loop stops at the first scramble that differs from the first one.
    for (int i = 0; i < 20 && !differed; ++i)
        differed = ScrambleText(tel, TelNoKey) != a;
    QVERIFY(differed);
}

void TestCore::scrambleFixedVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // start is the first running value. It is written first, as two hex digits, which is why every
    // expected output begins with it, for example 10 in 103A17.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("scrambled");
    // By hand: r=0x10; 'A'(65): (16+65)%255=81 ^ 'k'(107) = 58 = 0x3A; 'B'(66): (58+66)=124 ^ 'k' = 23 = 0x17.
    QTest::newRow("short key reused") << "AB" << "k" << 0x10 << "103A17";
    // r=250: '1'(49): 299%255=44 ^ 'q'(113) = 93 = 0x5D.
    QTest::newRow("sum past 255") << "1" << "qorwe%5871tuvkelpx@mnb6" << 250 << "FA5D";
    // r=0: 'a'(97) ^ 'x'(120) = 25 = 0x19; 'a': (25+97)=122 ^ 'y'(121) = 3; 'a': (3+97)=100 ^ 'x' = 28 = 0x1C.
    QTest::newRow("key cycles from its first byte") << "aaa" << "xy" << 0 << "0019031C";
    // With no text, the output is only the start value in hex.
    QTest::newRow("empty text") << "" << "k" << 0xAB << "AB";
}

void TestCore::scrambleFixedVectors()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(int, start);
    QFETCH(QString, scrambled);
    QCOMPARE(ScrambleTextFrom(text, key, start), scrambled);
    // The empty-text case is not decoded, because a start pair on its own is rejected by
    // UnscrambleText (see unscrambleErrors).
    if (!text.isEmpty())
        QCOMPARE(UnscrambleText(scrambled, key).value_or(QStringLiteral("<error>")), text);
}

void TestCore::scrambleRoundTripEveryByte()
{
    // Every byte 1..254, in one text, through both keys and from the edge start values.
    QByteArray bytes;
    for (int b = 1; b <= 254; ++b)
        bytes.append(static_cast<char>(b));
    for (const QString& key : {TelNoKey, PasswordKey}) {
        for (int start : {0, 1, 127, 254, 255}) {
            // All 254 bytes go through in one text, for each key and for the lowest and highest
            // start values.
            const QString scrambled = ScrambleBytes(bytes, key.toLatin1(), start);
            QCOMPARE(scrambled.size(), 2 * (bytes.size() + 1));
            QCOMPARE(UnscrambleBytes(scrambled, key.toLatin1()).value_or(QByteArray("<error>")), bytes);
        }
    }
    // Each single byte too, so that every running value meets every byte.
    for (int b = 1; b <= 254; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        // The start goes from 0 to 255 in steps of 15, 18 values including both 0 and 255. Each
        // one is paired with every single byte.
        for (int start = 0; start < 256; start += 15)
            QCOMPARE(UnscrambleBytes(ScrambleBytes(one, "k", start), "k").value_or(QByteArray()), one);
    }
}

void TestCore::scrambleRoundTripText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("phone, phone key") << "13800138000" << TelNoKey;
    QTest::newRow("password, password key") << "Pa$$w0rd!" << PasswordKey;
    QTest::newRow("GBK text, phone key") << "砚桥题库：密码" << TelNoKey;
    QTest::newRow("GBK text, password key") << "全角“引号”与中文" << PasswordKey;
    QTest::newRow("key longer than text") << "a" << PasswordKey;
    QTest::newRow("text longer than key") << QString(100, QLatin1Char('z')) << TelNoKey;
}

void TestCore::scrambleRoundTripText()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    // Fifty rounds give fifty random start values, and each must decode back to the original text.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(UnscrambleText(ScrambleText(text, key), key).value_or(QStringLiteral("<error>")), text);
    // The other key gives a wrong text, not an error.
    const QString other = key == TelNoKey ? PasswordKey : TelNoKey;
    // A fixed start of 77 makes the wrong-key result the same on every run.
    const auto wrong = UnscrambleText(ScrambleTextFrom(text, key, 77), other);
    QVERIFY(wrong.has_value());
    QVERIFY(*wrong != text);
}

void TestCore::unscrambleErrors_data()
{
    QTest::addColumn<QString>("text");
    // Each row is malformed in a different way: no digits, an odd number of digits, a start pair
    // with nothing after it, and a non-hex digit in the first pair or in a later one.
    QTest::newRow("empty") << "";
    QTest::newRow("one digit") << "A";
    QTest::newRow("start pair only") << "3F";
    QTest::newRow("bad digit in start") << "G1A2";
    QTest::newRow("bad digit in a later pair") << "1A2B3Z";
}

void TestCore::unscrambleErrors()
{
    QFETCH(QString, text);
    // Every malformed input must give no value at all, never a partly decoded text.
    QVERIFY(!UnscrambleText(text, TelNoKey).has_value());
}

QTEST_MAIN(TestCore)
#include "tst_core.moc"

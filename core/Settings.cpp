/*
 * Reads and writes the three settings files, each call building its own TIniFile on the file's
 * path in the program folder. The reads pass their own defaults: skin 1, practice mode, and
 * subject -1 named by NoSubjectName(). Writes return false on failure and hand the optional error
 * text down to the INI layer. The remembered login passes through Scramble.h, and texts that would
 * not come back unchanged are refused instead of being stored.
 */
#include "Settings.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "Scramble.h"
#include "UnDm.h"

#include <QDir>

namespace Settings {

QString UserInfoFile() { return ProgramFolder() + QStringLiteral("UserInfo.dll"); }
QString ConfigFile() { return ProgramFolder() + QStringLiteral("Config.dll"); }
QString SubjectFile() { return ProgramFolder() + QStringLiteral("Subject.dll"); }

TSavedLogin ReadSavedLogin()
{
    TSavedLogin saved;
    const TIniFile ini(UserInfoFile());
    if (ini.ReadInteger(QStringLiteral("USER"), QStringLiteral("SAVE"), 0) != 1)
        return saved;
    // Remember is set before either value is checked. A file with SAVE=1 but unreadable values
    // therefore still reports Remember, with empty fields.
    saved.Remember = true;
    const auto tel = UnscrambleText(ini.ReadString(QStringLiteral("USER"), QStringLiteral("TELNO"), QString()), TelNoKey);
    if (!tel)
        return saved;
    saved.TelNo = *tel;
    const auto pwd = UnscrambleText(ini.ReadString(QStringLiteral("USER"), QStringLiteral("PWD"), QString()), PasswordKey);
    if (pwd)
        saved.Password = *pwd;
    return saved;
}

bool WriteSavedLogin(bool remember, const QString& telNo, const QString& password, QString* error)
{
    // Owner-only: the scrambling keys are in the program, so the file is all that guards the password.
    TIniFile ini(UserInfoFile(), FileAccess::OwnerOnly);
    const QString user = QStringLiteral("USER");
    // Both texts are checked before any section is written. On refusal nothing is written, and the
    // error is filled only when a pointer was given.
    if (remember && !(CanScramble(telNo) && CanScramble(password))) {
        // Remembered wrongly it would come back as another text: not remembered at all.
        if (error)
            *error = QStringLiteral("Unable to remember the login in %1: it contains characters that cannot be stored")
                         .arg(QDir::toNativeSeparators(UserInfoFile()));
        return false;
    }
    if (remember) {
        return ini.WriteSection(user, {{QStringLiteral("SAVE"), QStringLiteral("1")},
                                       {QStringLiteral("TELNO"), ScrambleText(telNo, TelNoKey)},
                                       {QStringLiteral("PWD"), ScrambleText(password, PasswordKey)}},
                                error);
    }
    // Forgetting also blanks TELNO and PWD rather than only setting SAVE to 0, so no scrambled
    // value is left in the file.
    return ini.WriteSection(user, {{QStringLiteral("SAVE"), QStringLiteral("0")}, {QStringLiteral("TELNO"), QString()},
                                   {QStringLiteral("PWD"), QString()}},
                            error);
}

int ReadSkin()
{
    return TIniFile(ConfigFile()).ReadInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), 1);
}

bool WriteSkin(int skin, QString* error)
{
    TIniFile ini(ConfigFile());
    return ini.WriteInteger(QStringLiteral("CNFG"), QStringLiteral("SKIN"), skin, error);
}

bool ReadExamMode(int userId)
{
    // Each user has a key of its own under EXAMMODE, named by the id as decimal text. Only a
    // stored 1 means exam conditions; any other value, or the default 0, means practice.
    return TIniFile(ConfigFile()).ReadInteger(QStringLiteral("EXAMMODE"), QString::number(userId), 0) == 1;
}

bool WriteExamMode(int userId, bool examMode, QString* error)
{
    TIniFile ini(ConfigFile());
    return ini.WriteInteger(QStringLiteral("EXAMMODE"), QString::number(userId), examMode ? 1 : 0, error);
}

void ReadSubject(int* id, QString* name)
{
    const TIniFile ini(SubjectFile());
    *id = ini.ReadInteger(QStringLiteral("SUBJECT"), QStringLiteral("ID"), -1);
    *name = ini.ReadString(QStringLiteral("SUBJECT"), QStringLiteral("NAME"), NoSubjectName());
}

bool WriteSubject(int id, const QString& name, QString* error)
{
    TIniFile ini(SubjectFile());
    return ini.WriteSection(QStringLiteral("SUBJECT"), {{QStringLiteral("ID"), QString::number(id)}, {QStringLiteral("NAME"), name}},
                            error);
}

} // namespace Settings

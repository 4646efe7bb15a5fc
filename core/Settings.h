#pragma once
// The three settings files of the program folder: UserInfo.dll (remembered
// login), Config.dll (skin, each user's choice of mock-exam conditions),
// Subject.dll (last subject).

#include <QString>

struct TSavedLogin
{
    bool Remember = false; // SAVE was 1
    QString TelNo;         // filled only when it could be unscrambled
    QString Password;
};

namespace Settings {

QString UserInfoFile();
QString ConfigFile();
QString SubjectFile();

// Stops quietly at the first value that cannot be unscrambled.
TSavedLogin ReadSavedLogin();
// Remember: SAVE 1 and both values scrambled anew; otherwise SAVE 0 and both empty.
bool WriteSavedLogin(bool remember, const QString& telNo, const QString& password, QString* error);

int ReadSkin();
bool WriteSkin(int skin, QString* error);
// How this user last chose to take a mock exam: under exam conditions (true)
// or as practice (false, the first time).
bool ReadExamMode(int userId);
bool WriteExamMode(int userId, bool examMode, QString* error);

void ReadSubject(int* id, QString* name);
bool WriteSubject(int id, const QString& name, QString* error);

} // namespace Settings

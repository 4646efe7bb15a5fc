// mkbank BANK SEED FILE_SERVER_URL BANNER_DIR
// Builds the embedded demo bank: the schema, the seed, the file server's base
// URL and the banner pictures (BANNER_DIR/banner{F_IMG_INDEX}.jpg).

#include "Bank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 5) {
        err << "usage: mkbank BANK SEED FILE_SERVER_URL BANNER_DIR\n";
        return 2;
    }
    const QString bank = args.at(1);
    // Building into BANK.build and renaming only at the end means a failed run leaves any existing
    // BANK as it was, because the half-built work file is deleted instead.
    const QString work = bank + QStringLiteral(".build");
    QString error;
    if (!Bank::Create(work, {args.at(2)}, &error)) {
        err << "mkbank: " << error << '\n';
        return 1;
    }
    bool ok = true;
    {
        // The connection is named so that removeDatabase can drop it after this block ends; by
        // then db and every query on it have gone out of scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mkbank"));
        db.setDatabaseName(work);
        ok = db.open();
        QSqlQuery q(db);
        // Only the parameter row with id 1 and flag 0 receives the URL; if no row matches, the
        // UPDATE still succeeds and changes nothing.
        q.prepare(QStringLiteral("UPDATE T_SYS_PARAM SET F_SPARAM_VALUE=? WHERE F_SPARAM_ID=1 AND F_SPARAM_FLAG=0"));
        q.addBindValue(args.at(3));
        ok = ok && q.exec();
        QSqlQuery banners(db);
        ok = ok && banners.exec(QStringLiteral("SELECT F_IMG_ID, F_IMG_INDEX FROM T_ROLL_IMG"));
        while (ok && banners.next()) {
            // Each banner row picks its file by index, e.g. F_IMG_INDEX 3 reads
            // BANNER_DIR/banner3.jpg; the first missing file stops the loop and fails the build.
            QFile picture(QDir(args.at(4)).filePath(QStringLiteral("banner%1.jpg").arg(banners.value(1).toInt())));
            if (!picture.open(QIODevice::ReadOnly)) {
                err << "mkbank: missing " << picture.fileName() << '\n';
                ok = false;
                break;
            }
            QSqlQuery fill(db);
            fill.prepare(QStringLiteral("UPDATE T_ROLL_IMG SET F_IMG_DATA=? WHERE F_IMG_ID=?"));
            fill.addBindValue(picture.readAll());
            fill.addBindValue(banners.value(0));
            // ok is overwritten here, so a failed UPDATE ends the loop through the while
            // condition.
            ok = fill.exec();
        }
        if (!ok)
            err << "mkbank: " << db.lastError().text() << '\n';
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mkbank"));
    if (!ok) {
        QFile::remove(work);
        return 1;
    }
    // The old bank is removed first because QFile::rename does not replace an existing target.
    QFile::remove(bank);
    if (!QFile::rename(work, bank)) {
        err << "mkbank: cannot write " << bank << '\n';
        return 1;
    }
    return 0;
}

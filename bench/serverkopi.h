#pragma once

// A data directory's database copied into a schema of its own on a PostgreSQL server, so a
// bench can time the same work on the file and on the server side by side. The schema is
// dropped again at the end.

#include "maaling.h"

#include "core/storage/databasefil.h"
#include "core/storage/datakopi.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

struct CServerkopi {
    QString server;   // the URL given
    QString skema;
    QString url;      // the URL that works in the schema
    double ms = 0;    // the copy's time
    bool ok = false;

    CServerkopi(const QString& serverUrl, const QString& dataMappe) : server(serverUrl)
    {
        skema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
        try {
            CDbSession admin;
            admin.Open(server);
            admin.Udfoer(QStringLiteral("drop schema if exists %1 cascade").arg(skema));
            admin.Udfoer(QStringLiteral("create schema %1").arg(skema));
        } catch (const CDbFejl& e) {
            std::fprintf(stderr, "Serveren: %s\n", e.what());
            return;
        }
        QUrl u(server);
        QUrlQuery q(u);
        q.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=%1").arg(skema));
        u.setQuery(q);
        url = u.toString();
        // From a copy at this program's schema, as the program opens a data directory.
        QTemporaryDir tmp;
        const QString db = tmp.filePath(QStringLiteral("pelvaro.db"));
        if (!QFile::copy(QDir(dataMappe).filePath(QStringLiteral("pelvaro.db")), db))
            return;
        CDbSession fra;
        fra.Open(db);
        OpgraderSkema(fra);
        QElapsedTimer ur;
        ur.start();
        const CUdfald<QString> kopi = KopierData(fra, url);
        ms = Ms(ur);
        ok = kopi.ok();
        if (!ok)
            std::fprintf(stderr, "Kopien til serveren: %s\n", qPrintable(kopi.fejl().besked));
    }
    ~CServerkopi()
    {
        try {
            CDbSession admin;
            admin.Open(server);
            admin.Udfoer(QStringLiteral("drop schema %1 cascade").arg(skema));
        } catch (const CDbFejl&) {
            // left for the next run's "drop schema if exists"
        }
    }
    CServerkopi(const CServerkopi&) = delete;
    CServerkopi& operator=(const CServerkopi&) = delete;
};

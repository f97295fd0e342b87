#pragma once

// What the sales representative tests share: the demo server with some methods scripted, a
// main window logged in as a representative, and reads of the server's database.
#include "app/messages.h"
#include "app/program.h"
#include "appserver/db.h"
#include "salesrep/seccari.h"
#include "salesrep/temsilci.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/scripteddispatcher.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace zenvo::testing {

// Once per test program: no waits between connection attempts, Turkish number formats, the
// program's message hooks.
inline void TemsilciTestiHazirla() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    SetBaglantiBekleyici([](int) {});
    KancalariKur();
}

// First column of every row of a query on a server's database, as integers.
inline QList<qint64> dbSorgu(const QString &dbPath, const QString &sql) {
    appserver::Db db(dbPath);
    appserver::Stmt st(db.handle(), sql.toUtf8().constData());
    QList<qint64> out;
    while (st.step())
        out << st.int64(0);
    return out;
}
inline void dbCalistir(const QString &dbPath, const QString &sql) {
    appserver::Db db(dbPath);
    db.exec(sql.toUtf8().constData());
}

// The accounts of the first demo representative.
inline const QString kTemsilci1Carileri = QStringLiteral("a.SATICINO = 1 AND a.AKTIF = 1");

// Gives the first representative's orders the states 2 to 7 in different numbers (state s on
// s - 1 orders), the rest a state that is not counted, so that a swapped counter or button
// shows whatever the demo data holds.
inline void durumlariAyir(const QString &dbPath) {
    const QList<qint64> siparisler =
        dbSorgu(dbPath, QStringLiteral("SELECT o.IDNO FROM orders o JOIN accounts a ON a.CARINO = "
                                       "o.CARINO WHERE ") +
                            kTemsilci1Carileri + QStringLiteral(" ORDER BY o.IDNO"));
    QVERIFY2(siparisler.size() >= 21, "the representative has enough orders");
    int i = 0;
    for (int durum = 2; durum <= 7; ++durum)
        for (int n = 0; n < durum - 1; ++n)
            dbCalistir(dbPath, QStringLiteral("UPDATE orders SET DURUM = %1 WHERE IDNO = %2")
                                   .arg(durum)
                                   .arg(siparisler[i++]));
    for (; i < siparisler.size(); ++i)
        dbCalistir(
            dbPath,
            QStringLiteral("UPDATE orders SET DURUM = 8 WHERE IDNO = %1").arg(siparisler[i]));
}

// The demo server on a dispatcher whose salesrep methods are recorded (and may be scripted
// later), with a main window logged in as the representative of that machine.
struct TemsilciOrtami {
    explicit TemsilciOrtami(const QString &kullanici = QStringLiteral("TEMSILCI1"))
        : script(std::make_unique<ScriptedDispatcher>()) {
        for (MethodId m : {MethodId::CariAra, MethodId::CariSepetVer, MethodId::RaporGetir,
                           MethodId::RaporAlinanSiparisler, MethodId::RaporEnCokSatilanStoklar})
            script->record(m);
        demo = std::make_unique<DemoWindow>(script->dispatcher());
        demo->logIn(QStringLiteral("DEMO-") + kullanici);
    }

    TForm1 &form() const { return *demo->form; }
    OzellikOrtami &host() const { return demo->host(); }
    TSonucBilgisi &sbilgi() const { return form().sbilgi(); }

    // The customer selection as the opener makes it: counters first, then shown (not modal).
    std::unique_ptr<Tseccari> seccari() {
        auto w =
            std::make_unique<Tseccari>(&form(), form().bagc(), sbilgi(), &host().sozlesmeler());
        w->SepetSayisiYaz();
        w->TusSonuclari();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("the customer selection is not shown");
        return w;
    }

    QList<qint64> sorgu(const QString &sql) const { return dbSorgu(demo->server.dbPath(), sql); }
    void calistir(const QString &sql) const { dbCalistir(demo->server.dbPath(), sql); }

    std::unique_ptr<ScriptedDispatcher> script;
    std::unique_ptr<DemoWindow> demo;
};

// CARINO of every row of a customer list, in table order.
inline QList<qint64> carinolar(const ResultTable &t) {
    QList<qint64> out;
    const int c = t.fieldIndex(u"CARINO");
    for (int r = 0; r < t.rowCount() && c >= 0; ++r)
        out << t.intValue(r, c);
    return out;
}

} // namespace zenvo::testing

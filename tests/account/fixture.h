#pragma once

// A main window logged in against a real zenvo-server on the demo data with the account tabs
// installed, and what the account tests share.
#include "account/hesap.h"
#include "app/messages.h"
#include "app/program.h"
#include "appserver/db.h"
#include "server/call.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/xlsbook.h"
#include "widgets/excelaction.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zenvo::testing {

// No waits between connection attempts, the real message dialogs, Turkish number formats.
inline void HesapTestiHazirla() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    SetBaglantiBekleyici([](int) {});
    KancalariKur();
}

inline int alan(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

struct HesapOrtami {
    explicit HesapOrtami(const QString &makine = QStringLiteral("DEMO-BAYI1"),
                         appserver::Dispatcher d = appserver::serverDispatcher())
        : demo(std::move(d)), form(demo.logIn(makine)) {
        hesap = &HesapKur(demo.host());
        form.resize(1400, 900);
    }
    OzellikOrtami &host() const { return demo.host(); }
    int carino() const { return form.sbilgi().CARINO(); }
    void goster(Sekme sekme) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        host().sekmeyeGec(sekme);
    }
    // The window's connection aimed at a port nothing listens on.
    void sunucuKapali() { form.bagc().SetPort(QStringLiteral("1")); }
    template <class F> void cagir(F &&f) const { demo.call(std::forward<F>(f)); }
    // One value of the server's database.
    double sayi(const char *sql, int a = 0) const {
        appserver::Db db(demo.server.dbPath());
        appserver::Stmt st(db.handle(), sql);
        st.bind(1, a);
        return st.step() ? st.real(0) : -1;
    }

    DemoWindow demo;
    TForm1 &form;
    Hesap *hesap = nullptr;
};

// The first sheet of a workbook as an independent reader (FreeXL) sees it.
inline QList<QList<QVariant>> excelOku(const QString &path) {
    return testing::readXls(path).sheets.value(0);
}

// A window's "Excel Kaydet" asked for "liste.xlsx" beside an earlier "liste.xls": it asks
// before replacing that file, and the file written, read back, shows the grid's visible
// captions over its rows and the first row's `sayiAlani` as a number.
inline void excelKontrol(ExcelAction *excel, QPushButton *dugme, const Grid *g,
                         const char *sayiAlani) {
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("liste.xls"));
    {
        QFile eski(xls);
        QVERIFY(eski.open(QIODevice::WriteOnly));
        eski.write("eski");
    }
    QString soruldu;
    excel->setFileChooser([&dir] { return dir.filePath(QStringLiteral("liste.xlsx")); });
    excel->setOverwriteQuestion([&soruldu](const QString &path) {
        soruldu = path;
        return true;
    });
    dugme->click();
    QCOMPARE(soruldu, xls);
    const QList<QList<QVariant>> sheet = excelOku(xls);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("liste.xls"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("liste.xlsx"))));
    QVERIFY(sheet.size() >= g->rowCount() + 1);
    QVERIFY(g->rowCount() > 0);
    const QStringList cols = g->visibleColumns();
    for (int c = 0; c < cols.size(); ++c)
        QCOMPARE(sheet[0].value(c).toString(), g->columns()[g->columnIndex(cols[c])].headerText());
    const int n = cols.indexOf(QString::fromLatin1(sayiAlani));
    QVERIFY(n >= 0);
    const ResultTable &t = *g->table();
    QCOMPARE(sheet[1][n].typeId(), QMetaType::Double);
    QCOMPARE(sheet[1][n].toDouble(), t.doubleValue(g->visibleRows().first(), alan(t, sayiAlani)));
}

} // namespace zenvo::testing

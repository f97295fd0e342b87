#pragma once

// A main window logged in as a demo user against an in-process zenvo-server on the demo data,
// for the tests of the features: they install their feature into its host with the feature's
// own install function, as the program does.
#include "app/mainwindow.h"
#include "app/ozellikortami.h"
#include "appserver/demodata.h"
#include "appserver/dispatch.h"
#include "appserver/schema.h"
#include "server/call.h"
#include "tests/support/testserver.h"

#include <QTest>

#include <memory>

namespace zenvo::testing {

// A main window without a server or a session, for what needs only a host.
struct BareWindow final {
    OzellikOrtami &host() const { return form.ortam(); }
    TForm1 form;
};

class DemoWindow final {
public:
    explicit DemoWindow(appserver::Dispatcher dispatcher = appserver::serverDispatcher(),
                        appserver::DemoOptions options = {.items = 400, .seed = 1})
        : server(std::move(dispatcher), [options](sqlite3 *db) {
              appserver::createSchema(db);
              appserver::fillDemoData(db, options);
          }) {}

    // A new main window (features not installed) whose session is the record the server keeps
    // for that machine identity: "DEMO-BAYI1" is the dealer of account 1001, "DEMO-BAYI2" the one
    // of 1002 with an overdue balance, "DEMO-TEMSILCI1" a sales representative...
    TForm1 &logIn(const QString &machine) {
        form = std::make_unique<TForm1>();
        form->bagc().SetHostName(QStringLiteral("127.0.0.1"));
        form->bagc().SetPort(QString::number(server.port()));
        call([&](TServerMethods1Client &proxy) {
            const std::unique_ptr<TSonucBilgisi> s = proxy.BuyukGetir(machine);
            if (!s)
                qFatal("the demo server knows no machine %s", qPrintable(machine));
            form->sbilgi().Kopyala(*s);
        });
        form->sbilgi().SetBILGISAYARID(machine);
        return *form;
    }

    OzellikOrtami &host() const { return form->ortam(); }

    // A call on a connection of the test's own, beside the window's.
    template <class F> void call(F &&f) const {
        const std::unique_ptr<ServerConnection> conn = server.connection();
        if (!callServer(*conn, ConnectMessage::Silent, std::forward<F>(f)))
            qFatal("the test server does not answer");
    }

    TestServer server;
    std::unique_ptr<TForm1> form;
};

} // namespace zenvo::testing

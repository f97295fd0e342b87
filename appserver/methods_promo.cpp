// Start-up content (marquee, banners, opening screens, tab counters), the customer record of a
// machine and the requests and mails users send to the firm.
#include "appserver/accountdata.h"
#include "appserver/dispatch.h"
#include "appserver/tables.h"

namespace zenvo::appserver {

namespace {

// Registers one method per banner slot. The slot is captured by value, so each method reads only
// its own slot's row.
void bannerMethod(Dispatcher &d, MethodId id, int slot) {
    d.add(id, [slot](CallContext &c) {
        Stmt st(c.db(), "SELECT VERI FROM banners WHERE SLOT = ?");
        st.bind(1, slot);
        // A slot with no row answers empty bytes, with a size of 0 in output parameter 0.
        const QByteArray bytes = st.step() ? st.blob(0) : QByteArray();
        c.setResult(bytes);
        c.setOut(0, qint64(bytes.size()));
    });
}

// The statement's columns must follow kScreenSelect's order. The picture blob is sent as uppercase
// hex text, so the bytes 0x1F 0xA0 become "1FA0".
TAcilisEkran screenFrom(const Stmt &st) {
    TAcilisEkran e;
    e.SetSiraNo(st.integer(0));
    e.SetBaslik(st.text(1));
    e.SetArama(st.text(2));
    e.SetResim(QString::fromLatin1(st.blob(3).toHex().toUpper()));
    return e;
}

// The text ends with a space so that callers can append a WHERE clause directly.
const char *const kScreenSelect = "SELECT SIRA, BASLIK, ARAMA, RESIM FROM announcements ";

// The record of the user a machine logs in as. Only the machine identity selects it: a record
// number would let anyone read other users' records.
std::unique_ptr<TMobilCariBilgisi> customerRecord(sqlite3 *db, QString machineId) {
    // Spaces are removed before the lookup and before storing the id, so "AB 12" and "AB12" find
    // the same machine.
    machineId.remove(QLatin1Char(' '));
    auto rec = std::make_unique<TMobilCariBilgisi>();
    // Each COALESCE turns a missing account or sales representative into empty text. The user's
    // own SATICINO is used when it is nonzero, and otherwise the account's. Debit and credit are
    // totals over the statement table, and an account with no statement rows gets 0 for each.
    Stmt st(db, R"sql(
        SELECT u.ADI, u.SIFRE, u.MAIL, u.CARINO, COALESCE(a.CARIKOD, ''),
               COALESCE(a.CARIADI, ''), COALESCE(a.OZELKOD, ''), COALESCE(a.ANAGRUP, ''),
               COALESCE(a.ALTGRUP, ''), COALESCE(a.ADRES1, ''), COALESCE(a.ADRES2, ''),
               COALESCE(a.ILCE, ''), COALESCE(a.IL, ''), COALESCE(a.ULKE, ''),
               COALESCE(a.TEL1, ''), COALESCE(a.TEL2, ''), COALESCE(a.FAX1, ''),
               COALESCE(a.FAX2, ''), COALESCE(a.GSM, ''), COALESCE(a.EMAIL, ''),
               COALESCE(a.YETKILI, ''), COALESCE(a.VERGIDAIRESI, ''), COALESCE(a.VERGINO, ''),
               COALESCE(r.SATICIADI, ''), COALESCE(r.TELEFON, ''), COALESCE(r.MAIL, ''),
               (SELECT COALESCE(SUM(BORC), 0) FROM statement WHERE CARINO = u.CARINO),
               (SELECT COALESCE(SUM(ALACAK), 0) FROM statement WHERE CARINO = u.CARINO)
        FROM users u
        LEFT JOIN accounts a ON a.CARINO = u.CARINO
        LEFT JOIN sales_reps r ON r.SATICINO = CASE WHEN u.SATICINO <> 0 THEN u.SATICINO
                                                    ELSE a.SATICINO END
        WHERE u.SIRANO = (SELECT SIRANO FROM machines WHERE BILGISAYARID = ?))sql");
    st.bind(1, machineId);
    // An unknown machine, or one with no matching user, gets a default-constructed record.
    if (!st.step())
        return rec;
    rec->SetKULLANICIADI(st.text(0));
    rec->SetSIFRE(st.text(1));
    rec->SetMAIL(st.text(2));
    rec->SetCARINO(st.integer(3));
    rec->SetCARIKOD(st.text(4));
    rec->SetCARIADI(st.text(5));
    rec->SetOzelKod(st.text(6));
    rec->SetAnaGrup(st.text(7));
    rec->SetAltGrup(st.text(8));
    rec->SetADRES1(st.text(9));
    rec->SetADRES2(st.text(10));
    rec->SetILCE(st.text(11));
    rec->SetSEHIR(st.text(12));
    rec->SetULKE(st.text(13));
    rec->SetTEL1(st.text(14));
    rec->SetTEL2(st.text(15));
    rec->SetFAX1(st.text(16));
    rec->SetFAX2(st.text(17));
    rec->SetGSM(st.text(18));
    rec->SetEMAIL(st.text(19));
    rec->SetYETKILI(st.text(20));
    rec->SetVERGIDAIRESI(st.text(21));
    rec->SetVERGINO(st.text(22));
    rec->SetSATICIADI(st.text(23));
    rec->SetSATICITELEFON(st.text(24));
    rec->SetSATICIMAIL(st.text(25));
    // The balance is debit minus credit. For example, a debit of 150.25 and a credit of 100 give a
    // balance of 50.25.
    const double debit = r2(st.real(26)), credit = r2(st.real(27));
    rec->SetTLBORC(debit);
    rec->SetTLALACAK(credit);
    rec->SetTLBAKIYE(r2(debit - credit));
    rec->SetBILGISAYARID(machineId);
    return rec;
}

// Requests and mails wait here for the firm's mail service.
const char *const kMailTable = R"sql(
CREATE TABLE IF NOT EXISTS mail_requests (
    SIRANO INTEGER PRIMARY KEY AUTOINCREMENT,
    TURU TEXT NOT NULL,
    TARIH REAL NOT NULL,
    SAAT TEXT NOT NULL DEFAULT '',
    BILGISAYARID TEXT NOT NULL DEFAULT '',
    CARINO INTEGER NOT NULL DEFAULT 0,
    BASLIK TEXT NOT NULL DEFAULT '',
    FIRMAADI TEXT NOT NULL DEFAULT '',
    ADRES1 TEXT NOT NULL DEFAULT '',
    ADRES2 TEXT NOT NULL DEFAULT '',
    ILCE TEXT NOT NULL DEFAULT '',
    SEHIR TEXT NOT NULL DEFAULT '',
    TELEFON TEXT NOT NULL DEFAULT '',
    FAX TEXT NOT NULL DEFAULT '',
    VERGIDAIRESI TEXT NOT NULL DEFAULT '',
    VERGINO TEXT NOT NULL DEFAULT '',
    YETKILI TEXT NOT NULL DEFAULT '',
    KULLANICIADI TEXT NOT NULL DEFAULT '',
    SIFRE TEXT NOT NULL DEFAULT '',
    MAIL TEXT NOT NULL DEFAULT '',
    KARGOAMBAR TEXT NOT NULL DEFAULT '',
    KONU TEXT NOT NULL DEFAULT '',
    GONDERILDI INTEGER NOT NULL DEFAULT 0
))sql";

// This limit applies to every parameter except parameter 16.
constexpr qsizetype kMaxMailField = 1000;
// This limit applies only to parameter 16, the mail message.
constexpr qsizetype kMaxMailMessage = 20000;

// Stores a request ("ISTEK") or a mail ("MAIL"); the sixteen texts are parameters 0 to 15, the
// message (mails only) parameter 16.
void storeMail(CallContext &c, const char *kind) {
    // What one request may store: a short text per field and a bounded message. The client
    // does not read the result, so a refusal is an error the user sees.
    for (int i = 0; i < int(c.method().params.size()); ++i) {
        // The loop covers only the parameters the method declares, so the request variant checks
        // its sixteen texts and never reaches the message limit.
        const qsizetype limit = i == 16 ? kMaxMailMessage : kMaxMailField;
        if (c.text(i).size() > limit)
            throw std::invalid_argument(std::string(c.method().params[std::size_t(i)].name) +
                                        " is longer than " + std::to_string(limit) + " characters");
    }
    sqlite3 *db = c.db();
    // The table is created if needed on every store, so the first request works on a database that
    // never had it.
    Stmt(db, kMailTable).exec();
    QString machineId = c.text(0);
    machineId.remove(QLatin1Char(' '));
    // The account number is found from the machine identity in ?4, and is 0 when no machine or
    // user matches. Parameters ?5 to ?19 are texts 1 to 15, and ?20 is the message.
    Stmt st(db, R"sql(
        INSERT INTO mail_requests (TURU, TARIH, SAAT, BILGISAYARID, CARINO, BASLIK, FIRMAADI,
            ADRES1, ADRES2, ILCE, SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, YETKILI,
            KULLANICIADI, SIFRE, MAIL, KARGOAMBAR, KONU)
        VALUES (?1, ?2, ?3, ?4,
                COALESCE((SELECT u.CARINO FROM machines m JOIN users u ON u.SIRANO = m.SIRANO
                          WHERE m.BILGISAYARID = ?4), 0),
                ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20))sql");
    // TURU takes the kind given by the caller, and TARIH and SAAT are stamped by the server, not
    // supplied by the client.
    st.bind(1, QString::fromLatin1(kind)).bind(2, oleToday(db)).bind(3, timeOfDay());
    st.bind(4, machineId);
    // Text i goes to placeholder i + 4. For example, text 1 fills ?5 (BASLIK) and text 15 fills
    // ?19 (KONU).
    for (int i = 1; i < 16; ++i)
        st.bind(4 + i, c.text(i));
    // A method with no parameter 16, the request variant, stores an empty KONU... rather, an empty
    // message in KONU's successor column, ?20.
    st.bind(20, c.method().params.size() > 16 ? c.text(16) : QString());
    st.exec();
    // Every successful store answers 1. A failure throws before this point.
    c.setResult(qint64(1));
}

} // namespace

void addPromoMethods(Dispatcher &d) {
    // The marquee text is the "kayanyazi" setting.
    d.add(MethodId::KayanYaziGetir,
          [](CallContext &c) { c.setResult(settingText(c.db(), "kayanyazi")); });
    bannerMethod(d, MethodId::BannerResimVer, 1);
    bannerMethod(d, MethodId::BannerResimVer2, 2);
    bannerMethod(d, MethodId::BannerResimVer3, 3);

    // This counts the same opening screens that AcilisREklamVer pages through, so valid positions
    // run from 0 to this count minus 1.
    d.add(MethodId::AcilisReklamAdet, [](CallContext &c) {
        Stmt st(c.db(), "SELECT COUNT(*) FROM announcements WHERE ACILIS = 1");
        c.setResult(qint64(st.step() ? st.integer(0) : 0));
    });
    d.add(MethodId::AcilisREklamVer, [](CallContext &c) {
        // A position outside the list answers an empty screen: no title, picture or action.
        auto screen = std::make_unique<TAcilisEkran>();
        const int pos = c.integer(0);
        // A negative position answers an empty screen without running a query.
        if (pos >= 0) {
            // The position is a zero-based offset into the opening screens sorted by SIRA, then
            // SIRANO. For example, with three screens, position 3 finds no row and answers an
            // empty screen.
            Stmt st(c.db(), (std::string(kScreenSelect) +
                             "WHERE ACILIS = 1 ORDER BY SIRA, SIRANO LIMIT 1 OFFSET ?")
                                .c_str());
            st.bind(1, pos);
            if (st.step())
                *screen = screenFrom(st);
        }
        c.setResult(std::unique_ptr<TRecord>(std::move(screen)));
    });
    d.add(MethodId::AcilisEkranlarVer2, [](CallContext &c) {
        // These are all announcement screens in the same SIRA, SIRANO order, and they may be none.
        Stmt st(c.db(),
                (std::string(kScreenSelect) + "WHERE DUYURU = 1 ORDER BY SIRA, SIRANO").c_str());
        std::vector<TAcilisEkran> screens;
        while (st.step())
            screens.push_back(screenFrom(st));
        auto holder = std::make_unique<TAcilisEkranlariki>();
        holder->SetEkranlar(screens);
        c.setResult(std::unique_ptr<TRecord>(std::move(holder)));
    });

    d.add(MethodId::BalonGetir, [](CallContext &c) {
        // One row: cart lines, new items, campaign items, announcements, outstanding balances.
        // An unknown caller gets the firm-wide counts only.
        const TSonucBilgisi *s = c.session(0);
        const Viewer v = actingViewer(c.db(), s);
        // An unknown caller counts with account 0, so the cart and balance counts come only from
        // rows stored under account 0.
        const int carino = v.valid ? s->CARINO() : 0;
        Stmt st(c.db(), R"sql(
            SELECT (SELECT COUNT(*) FROM cart_lines WHERE CARINO = ?1),
                   (SELECT COUNT(*) FROM items WHERE Y = 1),
                   (SELECT COUNT(*) FROM items WHERE K > 0 AND KAMPFIYAT > 0 AND ?2),
                   (SELECT COUNT(*) FROM announcements WHERE DUYURU = 1),
                   (SELECT COUNT(*) FROM order_lines l JOIN orders o ON o.IDNO = l.IDNO
                    WHERE o.CARINO = ?1 AND l.KALAN > 0))sql");
        st.bind(1, carino);
        // ?2 is used as a boolean in the campaign count. A value of 0 makes that count 0 for
        // type-4 viewers and for accounts without campaigns.
        st.bind(2, v.type != 4 && campaignsFor(c.db(), carino) ? 1 : 0);
        // BAKIYE is declared Double, although the query returns a count of order lines that still
        // have a remaining quantity.
        c.setResult(tableFromQuery(st, {{"SEPET", FieldType::Integer},
                                        {"YENISTOK", FieldType::Integer},
                                        {"KAMPANYALI", FieldType::Integer},
                                        {"DUYURU", FieldType::Integer},
                                        {"BAKIYE", FieldType::Double}}));
    });

    d.add(MethodId::MobilCariBilgisiGetir, [](CallContext &c) {
        // Parameter 1 is the machine identity. Only it selects the record.
        c.setResult(std::unique_ptr<TRecord>(customerRecord(c.db(), c.text(1))));
    });
    // Requests store texts 0 to 15. Mails also store parameter 16 as the message.
    d.add(MethodId::MailGonserCari, [](CallContext &c) { storeMail(c, "ISTEK"); });
    d.add(MethodId::MailGonserCariNormal, [](CallContext &c) { storeMail(c, "MAIL"); });
}

} // namespace zenvo::appserver

// Parties: sales representatives, dealer accounts, users and their machines.

#include "appserver/demo_internal.h"
#include "appserver/demoaccounts.h"
#include "appserver/schema.h"

namespace zenvo::appserver::demo {

// Writes the sales reps first, then one accounts row per kAccounts entry, then one users row and
// one machines row per user spec. Every random field comes from rng in a fixed order per account:
// phone, fax, GSM, then tax number. Adding or moving a draw changes every value drawn after it.
void insertParties(sqlite3 *db, Rng &rng) {
    Prepared rep(db, "INSERT INTO sales_reps (SATICINO, SATICIADI, TELEFON, MAIL)"
                     " VALUES (?1, ?2, ?3, ?4)");
    for (const SalesRep &r : kReps)
        rep.run(r.no, QString::fromUtf16(r.name), r.phone, r.mail);

    Prepared acc(db, "INSERT INTO accounts (CARINO, CARIKOD, CARIADI, OZELKOD, ANAGRUP, ALTGRUP,"
                     " KOD1, KOD2, KOD3, ADRES1, ADRES2, ILCE, IL, ULKE, TEL1, TEL2, FAX1, GSM,"
                     " EMAIL, YETKILI, VERGIDAIRESI, VERGINO, IND1, IND2, IND3, IND4, VADE,"
                     " VADEKONTROLGUN, VADEKONTROLAY, SATICINO, MUSTERITIPI, AKTIF, ARAMA)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
                     " ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30,"
                     " ?31, ?32, ?33)");
    // Picked by carino % 4. For example, 1001 % 4 = 1 gives the second street.
    static constexpr std::array<const char16_t *, 4> streets{
        u"SANAYİ SİTESİ 12. BLOK NO: 34", u"OTO SANAYİ CAD. NO: 118",
        u"YEDEK PARÇACILAR ÇARŞISI NO: 7", u"ATATÜRK BULVARI NO: 256"};
    for (const Account &a : kAccounts) {
        const QString name = QString::fromUtf16(a.name);
        // rightJustified pads to four digits but does not cut longer numbers. Carino 7 gives
        // "120.01.0007" and 1001 gives "120.01.1001".
        const QString code = u"120.01."_qs + QString::number(a.carino).rightJustified(4, u'0');
        const QString city = QString::fromUtf16(a.city);
        const QString district = QString::fromUtf16(a.district);
        const QString contact = QString::fromUtf16(a.contact);
        const QString area = QString::fromLatin1(a.phoneArea);
        const QString phone = u"0 ("_qs + area + rng.pattern(u") 555 99 99");
        const QString fax = u"0 ("_qs + area + rng.pattern(u") 555 99 99");
        const QString gsm = rng.pattern(u"0 (599) 555 99 99");
        const QString taxNo = rng.digits(10);
        // Takes the first space-separated word of the folded name, lowercases it and puts it
        // straight before "oto.com.tr", with no dot between them.
        const QString mail =
            u"info@"_qs + foldSearchText(name).section(u' ', 0, 0).toLower() + u"oto.com.tr"_qs;
        const auto d = accountDiscounts(a);
        const int term = paymentTerm(a);
        // Bound in column order. ALTGRUP is "A SINIFI" only when carino is a multiple of 3 (1002 %
        // 3 = 0), otherwise "B SINIFI" (1001 % 3 = 2). KOD1 is the region of the rep. KOD3 is
        // carino % 7 + 1, so 1001 gives "1". The due-control day is the payment term plus 15, TEL2
        // is left empty and ARAMA is the folded concatenation that searches run against.
        acc.run(a.carino, code, name, u"B2B"_qs, u"BAYİ"_qs,
                QString::fromUtf16(a.carino % 3 ? u"B SINIFI" : u"A SINIFI"),
                QString::fromUtf16(a.rep == 1 ? u"MARMARA-EGE" : u"İÇ ANADOLU-GÜNEY"), city,
                QString::number(a.carino % 7 + 1),
                QString::fromUtf16(streets[std::size_t(a.carino % 4)]),
                QString::fromUtf16(u"OTO SANAYİ BÖLGESİ"), district, city,
                QString::fromUtf16(u"TÜRKİYE"), phone, QString(), fax, gsm, mail, contact,
                district + u" V.D."_qs, taxNo, double(d[0]), double(d[1]), double(d[2]),
                double(d[3]), term, term + 15, 3, a.rep, a.type, 1,
                foldSearchText(
                    QString(code + u' ' + name + u' ' + city + u' ' + district + u' ' + contact)));
    }

    Prepared usr(db, "INSERT INTO users (SIRANO, ADI, SIFRE, MUSTERITIPI, CARINO, SATICINO, AKTIF,"
                     " MAIL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Prepared mac(db, "INSERT INTO machines (BILGISAYARID, SIRANO) VALUES (?1, ?2)");
    // SIRANO is the spec's position plus one, so the users rows and their machines rows share that
    // number.
    const auto &specs = userSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const DemoUser &u = specs[i].user;
        // Users tied to an account take that account's rep. Users with carino 0 keep the rep given
        // in their spec.
        const int rep = u.carino ? accountOf(u.carino).rep : specs[i].rep;
        usr.run(int(i) + 1, u.name, u.password, u.type, u.carino, rep, u.active ? 1 : 0,
                u.name.toLower() + u"@zenvora-demo.com.tr"_qs);
        // One machine per user, named "DEMO-" plus the user name.
        mac.run(u"DEMO-"_qs + u.name, int(i) + 1);
    }
}

} // namespace zenvo::appserver::demo

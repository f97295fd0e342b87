// Account statements: invoices with their lines and totals, collections, virtual POS payments.

#include "appserver/demo_internal.h"
#include "appserver/demoaccounts.h"

#include <algorithm>
#include <utility>

namespace zenvo::appserver::demo {

namespace {

constexpr int kNotesAccount = 1001;  // notes that cancel to zero, kinds that nearly match
constexpr int kCreditAccount = 1007; // ends with a credit balance

} // namespace

// A year of invoices and collections per account. Collections settle every invoice that has
// fallen due; the overdue account stops paying four months before the demo's today.
void insertStatements(sqlite3 *db, Rng &rng, const std::vector<ItemInfo> &items) {
    // Every invoice, collection, refund, note and opening row writes one statement row. Its IDNO
    // is the key that invoice lines, totals, collections and virtual POS rows point to.
    Prepared mov(db,
                 "INSERT INTO statement (IDNO, CARINO, TARIH, VADETARIHI, VADEGUN, TURADI, EVRAK,"
                 " BORC, ALACAK, ACIKLAMA, SATICINO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                 " ?10, ?11)");
    Prepared inv(db,
                 "INSERT INTO invoice_lines (ID, IDNO, SIRA, STOKNO, STOKADI, MIKTAR, BIRIMFIYAT,"
                 " INDIRIM1, INDIRIM2, KDV, TUTAR, TOPLAMINDIRIM, NETBIRIMFIYAT, NETTUTAR, VERGI,"
                 " IRSALIYEEVRAKNO, IRSALIYETARIHI, SIPARISEVRAKNO, SIPARISTARIHI, ACIKLAMA)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16,"
                 " ?17, ?18, ?19, ?20)");
    Prepared tot(db, "INSERT INTO invoice_totals (IDNO, TOPLAM, TOPLAMINDIRIM, MATRAH, KDVTUTAR,"
                     " KDVDAHIL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Prepared col(db,
                 "INSERT INTO collections (ID, IDNO, TARIH, SAAT, TURU, CINS, EVRAKNO, VADE,"
                 " TUTAR, ACIKLAMA, REF) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    Prepared pos(db, "INSERT INTO virtual_pos (SIRANO, IDNO, TARIH, TUTAR, KARTNO, ONAYKODU)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");

    const int itemCount = int(items.size());
    // These counters run on across all accounts, so every row number is unique in its table.
    int movementNo = 50001, invoiceLineNo = 1, collectionRowNo = 1, posNo = 7001;
    // Document serials are also global. TAH and TED receipts share receiptSerial.
    int invoiceSerial = 1, returnSerial = 1, receiptSerial = 1;

    for (const Account &a : kAccounts) {
        const int term = paymentTerm(a);
        const auto rates = accountDiscounts(a);
        // Every account's history covers the same twelve months up to kToday.
        const QDate start = kToday.addMonths(-12);
        struct Open {
            QDate due;
            Cents amount;
        };
        std::vector<Open> open; // unpaid invoices, oldest first
        Cents credit = 0;       // paid beyond the invoices (returns)

        // VADEGUN is the days from date to due date, 0 for same-day rows. Returns the IDNO it
        // wrote, then advances the counter.
        auto movement = [&](QDate day, QDate due, const QString &kind, const QString &doc,
                            Cents debit, Cents creditAmount, const QString &note) {
            mov.run(movementNo, a.carino, oleDay(day), oleDay(due), int(day.daysTo(due)), kind, doc,
                    lira(debit), lira(creditAmount), note, a.rep);
            return movementNo++;
        };

        auto invoice = [&](QDate day, bool isReturn) {
            int &serial = isReturn ? returnSerial : invoiceSerial;
            // Sale serial 7 gives "ZNV" + year + "000000007". Returns use "ZNI" and their own
            // serial.
            const QString doc = (isReturn ? u"ZNI"_qs : u"ZNV"_qs) + QString::number(day.year()) +
                                QString::number(serial++).rightJustified(9, u'0');
            // Sales fall due after the account's term, returns on their own day.
            const QDate due = day.addDays(isReturn ? 0 : term);
            // Read before movement() advances the counter, so it equals the IDNO that row gets.
            // The lines and totals are keyed by it.
            const int id = movementNo;
            const int lines = isReturn ? 1 : rng.range(2, 8);
            Cents gross = 0, discount = 0, net = 0, vat = 0;
            struct Line {
                int stockNo, qty;
                Cents price, gross, discount, netUnit, net, vat;
                int vatRate;
            };
            std::vector<Line> rows;
            for (int l = 0; l < lines; ++l) {
                const int stockNo = rng.range(1, itemCount);
                const ItemInfo &it = items[std::size_t(stockNo - 1)];
                const int qty = isReturn ? 1 : rng.range(1, 10);
                // Only the first two account rates apply to invoice lines. The last two are passed
                // as zero.
                const Cents netUnit = discounted(it.list, {rates[0], rates[1], 0, 0});
                const Cents lineGross = it.list * qty, lineNet = netUnit * qty;
                // VAT is rounded per line and summed, and the total is net plus that sum. The
                // header therefore always equals the sum of its lines.
                const Cents lineVat = divRound(lineNet * it.vat, 100);
                rows.push_back({stockNo, qty, it.list, lineGross, lineGross - lineNet, netUnit,
                                lineNet, lineVat, it.vat});
                gross += lineGross;
                discount += lineGross - lineNet;
                net += lineNet;
                vat += lineVat;
            }
            const Cents total = net + vat;
            // A sale debits the account and a return credits it by the same total.
            movement(day, due, QString::fromUtf16(isReturn ? u"İade Faturası" : u"Satış Faturası"),
                     doc, isReturn ? 0 : total, isReturn ? total : 0,
                     QString::fromUtf16(isReturn ? u"Hasarlı ürün iadesi" : u"Satış"));
            const QString waybill = u"IRS"_qs + QString::number(id).rightJustified(7, u'0');
            for (std::size_t l = 0; l < rows.size(); ++l) {
                const Line &r = rows[l];
                const ItemInfo &it = items[std::size_t(r.stockNo - 1)];
                // Random order number and date, not taken from the orders table. Return lines get
                // no order number.
                const int orderRef = 10000 + rng.range(1, 9999);
                const QDate orderDay = day.addDays(-rng.range(1, 5));
                inv.run(invoiceLineNo++, id, int(l) + 1, r.stockNo, it.name, double(r.qty),
                        lira(r.price), double(rates[0]), double(rates[1]), double(r.vatRate),
                        lira(r.gross), lira(r.discount), lira(r.netUnit), lira(r.net), lira(r.vat),
                        waybill, oleDay(day), isReturn ? QString() : QString::number(orderRef),
                        oleDay(orderDay), QString());
            }
            tot.run(id, lira(gross), lira(discount), lira(net), lira(vat), lira(total));
            // A return's total waits in credit until the next collection uses it. A sale joins the
            // open list.
            if (isReturn)
                credit += total;
            else
                open.push_back({due, total});
        };

        // Pays what has fallen due by `day`, less any credit, in one to two rows.
        auto collect = [&](QDate day, bool tediye, Cents fixedAmount) {
            Cents amount = fixedAmount;
            // A fixed amount or a refund pays exactly that amount and leaves open invoices
            // untouched.
            if (!tediye && fixedAmount == 0) {
                while (!open.empty() && open.front().due <= day) {
                    amount += open.front().amount;
                    open.erase(open.begin());
                }
                // Credit is used up first. For example, 30000 due against 45000 credit uses 30000,
                // leaves 15000 and writes nothing, and no receipt serial is taken.
                const Cents used = std::min(credit, amount);
                credit -= used;
                amount -= used;
                if (amount <= 0)
                    return;
            }
            const QString doc = QString::fromUtf16(tediye ? u"TED-" : u"TAH-") +
                                QString::number(receiptSerial++).rightJustified(6, u'0');
            const int minutes = rng.range(9 * 60, 17 * 60);
            const int id = movement(
                day, day, QString::fromUtf16(tediye ? u"Tediye" : u"Tahsilat"), doc,
                tediye ? amount : 0, tediye ? 0 : amount,
                QString::fromUtf16(tediye ? u"Fazla ödeme iadesi" : u"Cari hesap tahsilatı"));
            static constexpr std::array<const char16_t *, 4> kinds{u"Nakit", u"Kredi Kartı", u"Çek",
                                                                   u"Havale"};
            // A refund is always a transfer (index 3). A collection draws one of the four kinds.
            const int kind = tediye ? 3 : rng.below(4);
            // Only collections above 100000 cents may split. For example, 200000 at 40% gives
            // 80000 plus 120000.
            const bool split = !tediye && amount > 100000 && rng.percent(35);
            const Cents first = split ? divRound(amount * rng.range(30, 70), 100) : amount;
            const std::array<std::pair<int, Cents>, 2> parts{
                {{kind, first}, {(kind + 3) % 4, amount - first}}};
            bool card = false;
            for (const auto &[k, part] : parts) {
                // An unsplit collection's second part is 0 and writes no row.
                if (part <= 0)
                    continue;
                // Cheques get a due date 30 to 90 days on and their own number. Transfers get an
                // EFT reference. Card parts carry the virtual POS note.
                const QDate due = k == 2 ? day.addDays(rng.range(30, 90)) : day;
                const QString docNo = k == 2 ? rng.pattern(u"CK9999999") : doc;
                const QString ref = k == 3 ? rng.pattern(u"EFT99999999") : QString();
                col.run(collectionRowNo++, id, oleDay(day), clock(minutes),
                        QString::fromUtf16(kinds[std::size_t(k)]),
                        k == 2 ? QString::fromUtf16(u"Müşteri Çeki") : u"TL"_qs, docNo, oleDay(due),
                        lira(part), k == 1 ? QString::fromUtf16(u"Sanal POS ödemesi") : QString(),
                        ref);
                card = card || k == 1;
            }
            // Writes at most one virtual POS row per collection, stamped with the same minute as
            // its rows.
            if (card) {
                const QString cardNo = rng.pattern(u"5400 **** **** 9999");
                const QString approval = rng.digits(6);
                pos.run(posNo++, id, oleDateTime(day, minutes), lira(amount), cardNo, approval);
            }
        };

        // Opening row with zero debit and credit, numbered "DVR-" plus the start year.
        movement(start, start, QString::fromUtf16(u"Devir Fişi"),
                 u"DVR-"_qs + QString::number(start.year()), 0, 0,
                 QString::fromUtf16(u"Önceki dönemden devir"));
        // Notes of debit and credit that open no document. The first account's cancel out to
        // exactly zero in cents that binary doubles cannot hold, under kinds that nearly read
        // as a collection.
        int noteSerial = 1;
        auto note = [&](QDate day, const char16_t *kind, Cents debit, Cents creditAmount,
                        const char16_t *text) {
            movement(day, day, QString::fromUtf16(kind),
                     u"DKN-"_qs + QString::number(noteSerial++).rightJustified(6, u'0'), debit,
                     creditAmount, QString::fromUtf16(text));
        };
        if (a.carino == kNotesAccount) {
            // 10010 + 20020 = 30030, so the three rows net to exactly zero.
            note(start, u"Borç Dekontu", 10010, 0, u"Kur farkı");
            note(start, u"Borç Dekontu", 20020, 0, u"Kur farkı");
            note(start, u"Tahsilat Makbuzu", 0, 30030, u"Kur farkı kapatma");
        }
        // The overdue account collects only in months 0 to 7, so invoices due after that stay
        // open.
        const int stopPaying = a.carino == kOverdueAccount ? 8 : 12;
        for (int month = 0; month < 12; ++month) {
            const QDate first = start.addMonths(month);
            // One to three sales a month on days 1 to 24. Each month's collection on day 27
            // settles only those already due, so the term pushes the rest into later months.
            const int invoices = rng.range(1, 3);
            for (int i = 0; i < invoices; ++i)
                invoice(first.addDays(rng.range(1, 24)), false);
            // Accounts whose carino is a multiple of 3 get one return in month 5, on day 26,
            // before that month's collection uses it.
            if (month == 5 && a.carino % 3 == 0)
                invoice(first.addDays(26), true);
            if (month < stopPaying)
                collect(first.addDays(27), false, 0);
            if (month == 3 && a.carino == kNotesAccount) {
                note(first.addDays(25), u"Borç Dekontu", 50000, 0, u"Nakliye bedeli");
                // A lowercase kind that nearly matches "Tahsilat", paying off the freight note the
                // day before.
                note(first.addDays(26), u"tahsilat", 0, 50000, u"Nakliye bedeli ödemesi");
            }
            if (month == 4 && a.carino % 2 == 0) {
                // An overpayment and its refund.
                collect(first.addDays(20), false, 50000);
                collect(first.addDays(23), true, 50000);
            }
        }
        // Settle whatever fell due up to yesterday, so only the overdue account is overdue.
        if (a.carino != kOverdueAccount)
            collect(kToday.addDays(-1), false, 0);
        // One account ends in credit: a credit note beyond what it owes.
        if (a.carino == kCreditAccount) {
            // owed is the invoices still open (not yet due by yesterday) less unused credit. The
            // note clears that and adds 123456. For example, 300000 open and no credit gives a
            // 423456 note and a 123456 credit balance.
            Cents owed = -credit;
            for (const Open &o : open)
                owed += o.amount;
            note(kToday.addDays(-1), u"Alacak Dekontu", 0, std::max<Cents>(owed, 0) + 123456,
                 u"Prim iadesi");
        }
    }
}

} // namespace zenvo::appserver::demo

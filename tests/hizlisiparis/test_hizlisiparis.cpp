// Quick order: the list parser, the preview resolved against a real zenvo-server, "Sepete
// Ekle" into the server's cart, an earlier order ordered again, list files, and the entries
// that open the window.
#include "account/hesap.h"
#include "account/siparisayrintisi.h"
#include "hizlisiparis/hizlisiparis.h"
#include "hizlisiparis/hizlisiparispenceresi.h"
#include "hizlisiparis/listeayirici.h"
#include "tests/cart/fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// "lines:code:quantity:bad" of each parsed line, joined by " | ".
QString ozet(const QList<ListeSatiri> &liste) {
    QStringList out;
    for (const ListeSatiri &l : liste) {
        QStringList nolar;
        for (int n : l.satirlar)
            nolar << QString::number(n);
        out << nolar.join(u',') + u':' + l.anahtar + u':' + QString::number(l.miktar) +
                   (l.miktarHatali ? QStringLiteral(":hatalı") : QString());
    }
    return out.join(QStringLiteral(" | "));
}

struct Beklenen {
    int stokno; // 0: no item
    int miktar; // the row's quantity
    SatirDurumu durum;
};

// The window's preview as (SATIR, STOK_STOKNO, MIKTAR, state).
QString onizlemeOzeti(const HizliSiparisPenceresi &p) {
    const ResultTable &t = p.onizleme();
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.stringValue(r, t.fieldIndex(u"SATIR")) + u'/' +
                   QString::number(t.intValue(r, t.fieldIndex(u"STOK_STOKNO"))) + u'/' +
                   QString::number(t.intValue(r, t.fieldIndex(u"MIKTAR"))) + u'/' +
                   DurumYazisi(p.durum(r));
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TestHizliSiparis final : public QObject {
    Q_OBJECT

    // Cart and account tabs and the quick order installed into a logged-in window.
    struct Ortam {
        CartFixture f;
        HizliSiparisOzelligi *hizli = nullptr;
        Ortam() {
            f.open();
            HesapKur(f.host());
            hizli = &HizliSiparisKur(f.host());
        }
        // STOKNO -> MIKTAR of the server's cart.
        QMap<int, int> sepet() {
            const auto t = f.serverCart();
            QMap<int, int> out;
            for (int r = 0; r < t->rowCount(); ++r)
                out[int(t->intValue(r, fieldOf(*t, "STOKNO")))] +=
                    int(t->doubleValue(r, fieldOf(*t, "MIKTAR")));
            return out;
        }
    };

    static void kontrolEt(HizliSiparisPenceresi &p) {
        QTest::mouseClick(p.findChild<QPushButton *>(QStringLiteral("kontrolet")), Qt::LeftButton);
    }

private slots:
    void initTestCase() { setUpCartTests(); }

    void listeAyirma_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("blanks, default 1, merged spellings")
            << u"G50-70 2\ng5070 3\n\n  46.521.001  \nG50-70\nG50 70"_qs
            << u"1,2,5:G5070:6 | 4:46521001:1 | 6:G50:70"_qs;
        QTest::newRow("header chooses the columns")
            << u"Açıklama;Miktar;Barkod\nFren balatası;4;8690000037018\nDisk;;869-0000074020"_qs
            << u"2:8690000037018:4 | 3:8690000074020:1"_qs;
        QTest::newRow("separators and quotes")
            << u"1K0 698 151\t2\n\"7701/208/265\",3\n46 521 001\nKV 83135 ; 7"_qs
            << u"1:1K0698151:2 | 2:7701208265:3 | 3:46521001:1 | 4:KV83135:7"_qs;
        QTest::newRow("bad quantities stay apart, line by line")
            << u"Kod Adet\nT25-77;abc\nT25-77;0\nT25-77;2,5\nT25-77;10001\nT25-77;-1\nT25-77 3"_qs
            << u"2:T2577:0:hatalı | 3:T2577:0:hatalı | 4:T2577:0:hatalı | 5:T2577:0:hatalı | "
               u"6:T2577:0:hatalı | 7:T2577:3"_qs;
        QTest::newRow("a sum over the limit is refused")
            << u"ABC1;6000\nabc-1;5000\nABC1;3,00"_qs << u"1,2,3:ABC1:0:hatalı"_qs;
        QTest::newRow("turkish letters fold, punctuation only is no line")
            << u"çğış-ÖÜ 2\n---;4\n;;"_qs << u"1:CGISOU:2"_qs;
    }
    void listeAyirma() {
        QFETCH(QString, metin);
        QFETCH(QString, beklenen);
        // A merged line over the limit keeps its summed quantity out of the cart.
        QList<ListeSatiri> l = ListeAyir(metin);
        for (ListeSatiri &s : l)
            if (s.miktarHatali)
                s.miktar = 0;
        QCOMPARE(ozet(l), beklenen);
    }

    // Twenty pasted lines in several spellings against the demo catalogue: the preview, then
    // exactly the matched items with their summed quantities in the server's cart, the item
    // already there raised, and the failed lines named and kept.
    void yapistirilanListe() {
        Ortam o;
        o.f.addItems(0);
        // Item 1 (G50-70) is already in the cart with 2.
        {
            auto items = o.f.proxy().StokAraGetir(u"G50-70"_qs, o.f.session());
            QVERIFY(items && items->rowCount() >= 1);
            const ResultTable &t = *items;
            int r = 0;
            while (r < t.rowCount() && t.intValue(r, fieldOf(t, "STOK_STOKNO")) != 1)
                ++r;
            QVERIFY(r < t.rowCount());
            QCOMPARE(o.f.proxy().SepetEkle2(o.f.session(), o.f.carino(), 1,
                                            t.stringValue(r, fieldOf(t, "BARKOD")),
                                            t.stringValue(r, fieldOf(t, "ADI")), 2.0,
                                            double(t.intValue(r, fieldOf(t, "KDV"))),
                                            t.doubleValue(r, fieldOf(t, "FIYAT")), 0,
                                            o.f.form->sbilgi().Sirano(), 0, 0, 0, 0),
                     1);
            o.f.close();
        }
        o.f.showCart();
        QCOMPARE(o.f.tab->sepet().rowCount(), 1);

        HizliSiparisPenceresi p(o.f.host(), o.f.form.get());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        const QString liste = u"Kod Miktar\n"
                              "G50-70 2\n"
                              "g5070 3\n"
                              "46.521.001 1\n"
                              "8690000111039\t4\n"
                              "68.1520.66;2\n"
                              "81 1844 07, 1\n"
                              "ZP/9567 1\n"
                              "XYZ-000-999 1\n"
                              "QQQ-12345 2\n"
                              "T25-77;abc\n"
                              "T25-77;0\n"
                              "t25 77;20000\n"
                              "T25-77 2\n"
                              "4A97-M1459-AZ 1\n"
                              "4A97M1459AZ 2\n"
                              "8690000185054 1\n"
                              "1K0-698-151;2\n"
                              "8690000074020\n"
                              "G50-70 1\n"_qs;
        // Pasted, as the user does.
        QApplication::clipboard()->setText(liste);
        auto *kutu = p.findChild<QPlainTextEdit *>(QStringLiteral("metinkutusu"));
        kutu->setFocus();
        QTest::keyClick(kutu, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(p.metin(), liste);
        kontrolEt(p);
        QVERIFY(!p.findChild<QPushButton *>(QStringLiteral("kontrolet"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!p.kontrolSuruyor(), 30000);

        const QString B = DurumYazisi(SatirDurumu::Bulundu);
        const QString Y = DurumYazisi(SatirDurumu::Bulunamadi);
        const QString H = DurumYazisi(SatirDurumu::HataliMiktar);
        const QString C = DurumYazisi(SatirDurumu::BirdenFazla);
        QCOMPARE(
            onizlemeOzeti(p),
            QStringList({u"2, 3, 20/1/6/"_qs + B, u"4/1/1/"_qs + B, u"5/3/4/"_qs + B,
                         u"6/3/2/"_qs + B, u"7/4/1/"_qs + B, u"8/0/1/"_qs + C, u"9/0/1/"_qs + Y,
                         u"10/0/2/"_qs + Y, u"11/0/0/"_qs + H, u"12/0/0/"_qs + H, u"13/0/0/"_qs + H,
                         u"14/6/2/"_qs + B, u"15, 16/5/3/"_qs + B, u"17/5/1/"_qs + B,
                         u"18/2/2/"_qs + B, u"19/2/1/"_qs + B})
                .join(QStringLiteral(" | ")));
        // Today's prices of the account: the net price and amount of a found line.
        const ResultTable &t = p.onizleme();
        QVERIFY(t.doubleValue(0, t.fieldIndex(u"NETFIYAT")) > 0);
        QCOMPARE(t.doubleValue(0, t.fieldIndex(u"NETTUTAR")),
                 IkiHaneYuvarla(t.doubleValue(0, t.fieldIndex(u"NETFIYAT")) * 6));
        QCOMPARE(p.findChild<QLabel *>(QStringLiteral("geneltoplaml"))->text(),
                 ToplamYazisi(SepetToplamlariHesapla(t).genel));

        // The code shared by two items offers both; the second is chosen.
        const QList<BulunanStok> iki = p.adaylar(5);
        QCOMPARE(iki.size(), 2);
        QVERIFY(iki[0].stokno != iki[1].stokno);
        QVERIFY(p.onizlemeGrid()->focusRow(5));
        auto *eslesme = p.findChild<QComboBox *>(QStringLiteral("eslesmekutusu"));
        QVERIFY(eslesme->isEnabled());
        QCOMPARE(eslesme->count(), 2);
        eslesme->setCurrentIndex(1);
        emit eslesme->activated(1);
        QCOMPARE(p.durum(5), SatirDurumu::Secildi);

        ModalAnswerer m;
        m.expect({u"Bilgi"_qs, u"11 satır sepete eklendi, 5 satır eklenemedi !"_qs, u"Tamam"_qs});
        QTest::mouseClick(p.findChild<QPushButton *>(QStringLiteral("sepeteekle")), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report() + onizlemeOzeti(p)));

        const QMap<int, int> beklenen{{1, 2 + 6 + 1},    {2, 3}, {3, 6}, {4, 1}, {5, 4}, {6, 2},
                                      {iki[1].stokno, 1}};
        QCOMPARE(o.sepet(), beklenen);
        // One line per item: the line already there was raised, not doubled.
        QCOMPARE(o.f.serverCart()->rowCount(), 7);
        // The cart tab was reloaded.
        QCOMPARE(o.f.tab->sepet().rowCount(), 7);
        // The failed lines stay by their line numbers; the text is as typed.
        QCOMPARE(onizlemeOzeti(p),
                 QStringList({u"9/0/1/"_qs + Y, u"10/0/2/"_qs + Y, u"11/0/0/"_qs + H,
                              u"12/0/0/"_qs + H, u"13/0/0/"_qs + H})
                     .join(QStringLiteral(" | ")));
        QCOMPARE(p.metin(), liste);
        QVERIFY(!p.findChild<QPushButton *>(QStringLiteral("sepeteekle"))->isEnabled());

        // A corrected quantity is looked up at once.
        QVERIFY(p.onizlemeGrid()->focusRow(4));
        p.findChild<QSpinBox *>(QStringLiteral("miktarkutusu"))->setValue(3);
        QTRY_VERIFY(!p.kontrolSuruyor());
        QCOMPARE(p.durum(4), SatirDurumu::Bulundu);
        QCOMPARE(p.adaylar(4).value(0).stokno, 6);
        // A quantity that would take the cart line past 10000 is refused; nothing is sent.
        p.MiktarDegistir(4, 9999);
        m.expect({u"Bilgi"_qs, u"0 satır sepete eklendi, 5 satır eklenemedi !"_qs, u"Tamam"_qs});
        p.SepeteEkle();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(p.durum(4), SatirDurumu::Eklenemedi);
        QCOMPARE(o.sepet().value(6), 2);
        // Removing lines.
        p.SatirKaldir(0);
        QCOMPARE(p.satirSayisi(), 4);
        QCOMPARE(p.onizleme().stringValue(0, 0), u"10"_qs);
    }

    // The server down while adding: the connection message once, every line kept.
    void sunucuKapaliyken() {
        Ortam o;
        o.f.showCart();
        HizliSiparisPenceresi p(o.f.host(), o.f.form.get());
        p.setMetin(u"G50-70 2\n8690000074020 1\nXYZ-000-999"_qs);
        p.KontrolEt();
        QTRY_VERIFY(!p.kontrolSuruyor());
        o.f.form->bagc().SetPort(deadPort());
        ModalAnswerer m;
        m.expect({u"Hata"_qs, QString::fromUtf8(kBaglantiMesaji), u"Tamam"_qs});
        m.expect({u"Bilgi"_qs, u"0 satır sepete eklendi, 3 satır eklenemedi !"_qs, u"Tamam"_qs});
        p.SepeteEkle();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(p.satirSayisi(), 3);
        QCOMPARE(p.durum(0), SatirDurumu::Eklenemedi);
        QCOMPARE(o.sepet().size(), 0);
        // Resolving with the server down: the message once, every line says so.
        m.expect({u"Hata"_qs, QString::fromUtf8(kBaglantiMesaji), u"Tamam"_qs});
        p.KontrolEt();
        QTRY_VERIFY(!p.kontrolSuruyor());
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(m.answered(), 3);
        for (int r = 0; r < p.satirSayisi(); ++r)
            QCOMPARE(p.durum(r), SatirDurumu::BaglantiYok);
    }

    // "Tekrar Sipariş Ver" from the previous orders tab: the order's lines by their item at
    // today's prices, then into the cart.
    void tekrarSiparis() {
        Ortam o;
        auto siparisler = o.f.proxy().OncekiSiparisler(o.f.carino());
        QVERIFY(siparisler && siparisler->rowCount() > 0);
        const int idno = int(siparisler->intValue(0, fieldOf(*siparisler, "IDNO")));
        auto satirlar = o.f.proxy().SiparisAyrintisi2(o.f.carino(), idno);
        o.f.close();
        QVERIFY(satirlar && satirlar->rowCount() > 0);
        QMap<int, int> beklenen;
        for (int r = 0; r < satirlar->rowCount(); ++r)
            beklenen[int(satirlar->intValue(r, fieldOf(*satirlar, "STOKNO")))] +=
                int(satirlar->doubleValue(r, fieldOf(*satirlar, "MIKTAR")));

        o.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(o.f.form.get()));
        o.f.host().sekmeyeGec(Sekme::OncekiSiparisler);
        auto *grid = o.f.form->findChild<Grid *>(QStringLiteral("cxGrid3"));
        QVERIFY(grid);
        QTRY_VERIFY(grid->isEnabled() && grid->rowCount() > 0);
        QVERIFY(grid->locate(u"IDNO", idno));

        QMap<int, int> onizleme;
        QMap<int, double> fiyatlar;
        QString metin;
        ModalAnswerer m;
        connect(o.hizli, &HizliSiparisOzelligi::pencereAcildi, this, [&](HizliSiparisPenceresi *p) {
            QTimer::singleShot(0, p, [&, p] {
                (void)QTest::qWaitFor([p] { return !p->kontrolSuruyor(); }, 20000);
                metin = p->metin();
                const ResultTable &t = p->onizleme();
                for (int r = 0; r < t.rowCount(); ++r) {
                    const int no = int(t.intValue(r, t.fieldIndex(u"STOK_STOKNO")));
                    onizleme[no] += int(t.intValue(r, t.fieldIndex(u"MIKTAR")));
                    fiyatlar[no] = t.doubleValue(r, t.fieldIndex(u"NETFIYAT"));
                }
                // Queued now, so the quick order window itself is left alone.
                m.expect({u"Bilgi"_qs,
                          QStringLiteral("%1 satır sepete eklendi, 0 satır eklenemedi !")
                              .arg(beklenen.size()),
                          u"Tamam"_qs});
                p->SepeteEkle();
                p->reject();
            });
        });
        auto *tekrar = o.f.form->findChild<QAction *>(QStringLiteral("TekrarSiparis1"));
        QVERIFY(tekrar);
        tekrar->trigger();
        QVERIFY2(m.done() && m.answered() == 1, qPrintable(m.report()));
        QCOMPARE(onizleme, beklenen);
        QCOMPARE(metin.count(u'\n') + 1, satirlar->rowCount());
        QCOMPARE(o.sepet(), beklenen);
        // Today's net price of each item, whatever the order was priced at.
        for (int r = 0; r < satirlar->rowCount(); ++r) {
            const int no = int(satirlar->intValue(r, fieldOf(*satirlar, "STOKNO")));
            auto bugun = o.f.proxy().StokAraGetir(
                satirlar->stringValue(r, fieldOf(*satirlar, "BARKOD")), o.f.session());
            o.f.close();
            QVERIFY(bugun);
            bool bulundu = false;
            for (int b = 0; b < bugun->rowCount(); ++b)
                if (bugun->intValue(b, fieldOf(*bugun, "STOK_STOKNO")) == no) {
                    QCOMPARE(fiyatlar.value(no),
                             bugun->doubleValue(b, fieldOf(*bugun, "NETFIYAT")));
                    bulundu = true;
                }
            QVERIFY(bulundu);
        }
    }

    // A CSV file in the Windows code page and the .xls the cart's "Excel Kaydet" writes both
    // load into the list and resolve to the same items and quantities.
    void dosyalar() {
        Ortam o;
        o.f.addItems(3, {2, 5, 1});
        o.f.showCart();
        QCOMPARE(o.f.tab->sepet().rowCount(), 3);
        QTemporaryDir dir;
        QString yazilan;
        QVERIFY(o.f.tab->cxGrid2()->exportXls(dir.filePath(u"sepet.xlsx"_qs), &yazilan));
        QVERIFY(yazilan.endsWith(u".xls"_qs));

        const QString csv = dir.filePath(u"liste.csv"_qs);
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QStringEncoder cp("windows-1254");
            QVERIFY(cp.isValid());
            f.write(cp.encode(u"Stok Kodu;Adet;Açıklama\r\n\"G50-70\";3;Fren balatası\r\n"
                              "46.521.001;2;\r\nBİLİNMEYEN-KOD;1;Yok\r\n"_qs));
        }

        HizliSiparisPenceresi p(o.f.host(), o.f.form.get());
        QVERIFY(p.DosyaYukle(csv));
        QVERIFY(p.metin().contains(u"Açıklama"_qs));
        p.KontrolEt();
        QTRY_VERIFY(!p.kontrolSuruyor());
        QCOMPARE(onizlemeOzeti(p), u"2/1/3/Bulundu | 3/1/2/Bulundu | 4/0/1/Bulunamadı"_qs);

        QVERIFY(p.DosyaYukle(yazilan));
        p.KontrolEt();
        QTRY_VERIFY(!p.kontrolSuruyor());
        QMap<int, int> okunan;
        const ResultTable &t = p.onizleme();
        for (int r = 0; r < t.rowCount(); ++r) {
            QCOMPARE(p.durum(r), SatirDurumu::Bulundu);
            okunan[int(t.intValue(r, t.fieldIndex(u"STOK_STOKNO")))] =
                int(t.intValue(r, t.fieldIndex(u"MIKTAR")));
        }
        QCOMPARE(okunan, o.sepet());

        // A file that is not a workbook is refused with its name.
        const QString bozuk = dir.filePath(u"bozuk.xls"_qs);
        {
            QFile f(bozuk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a workbook");
        }
        ModalAnswerer m;
        m.expect({u"Hata"_qs, u"bozuk.xls okunamadı: Dosya Excel dosyası olarak okunamadı"_qs,
                  u"Tamam"_qs});
        QVERIFY(!p.DosyaYukle(bozuk));
        QVERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(!p.metin().isEmpty());
    }

    // The entries: the main menu, the cart's button, Ctrl+Shift+V in the stock and cart tabs
    // (the clipboard pasted), and the order detail window's button.
    void girisler() {
        Ortam o;
        o.f.showCart();
        QStringList acilanlar;
        connect(o.hizli, &HizliSiparisOzelligi::pencereAcildi, this, [&](HizliSiparisPenceresi *p) {
            acilanlar << p->metin();
            QTimer::singleShot(0, p, &QDialog::reject);
        });
        auto *menu = o.f.form->findChild<QAction *>(QStringLiteral("HizliSiparis1"));
        QVERIFY(menu);
        QCOMPARE(menu->text(), u"Hızlı Sipariş"_qs);
        QCOMPARE(o.f.form->Genelmenu()->actions().value(0), menu);
        menu->trigger();
        QCOMPARE(acilanlar, QStringList({QString()}));

        auto *dugme = o.f.form->ssepet()->findChild<QPushButton *>(QStringLiteral("hizlisiparis"));
        QVERIFY(dugme && dugme->isVisible());
        QTest::mouseClick(dugme, Qt::LeftButton);
        QCOMPARE(acilanlar.size(), 2);

        QApplication::clipboard()->setText(u"G50-70\t2"_qs);
        for (Sekme s : {Sekme::Sepet, Sekme::StokListesi}) {
            o.f.host().sekmeyeGec(s);
            // The cart's grid, or the stock page itself (the catalogue is not installed here).
            QWidget *hedef = s == Sekme::Sepet ? o.f.tab->cxGrid2()->view() : o.f.host().sayfa(s);
            hedef->setFocusPolicy(Qt::StrongFocus);
            o.f.form->activateWindow();
            hedef->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), hedef);
            QTest::keyClick(hedef, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(acilanlar.last(), u"G50-70\t2"_qs);
        }
        QCOMPARE(acilanlar.size(), 4);

        // The order detail window offers the lines of its order.
        o.f.host().sekmeyeGec(Sekme::OncekiSiparisler);
        auto *grid = o.f.form->findChild<Grid *>(QStringLiteral("cxGrid3"));
        QTRY_VERIFY(grid->isEnabled() && grid->rowCount() > 0);
        QVERIFY(grid->focusRow(0));
        bool dugmeVar = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<Tayrinti_siparis *>(waitForModal());
            if (!d)
                return;
            dugmeVar = d->tekrarSiparis()->isVisible();
            QTest::mouseClick(d->tekrarSiparis(), Qt::LeftButton);
            d->reject();
        });
        o.f.form->findChild<QAction *>(QStringLiteral("S1"))->trigger();
        QVERIFY(dugmeVar);
        QCOMPARE(acilanlar.size(), 5);
        QVERIFY(acilanlar.last().contains(u'\t'));
    }
};

QTEST_MAIN(TestHizliSiparis)
#include "test_hizlisiparis.moc"

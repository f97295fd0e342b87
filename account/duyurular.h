#pragma once

#include "server/resulttable.h"

#include <QObject>
#include <QString>

#include <memory>

namespace zenvo {

class Grid;
class OzellikOrtami;

// Bytes of a picture written as hexadecimal text, two digits a byte; an odd last digit is a
// byte of its own.
QByteArray HexResim(const QString &hex);

// What an announcement's action does: exactly "#KAMPANYA#" the campaign tab (nothing for a user
// who sees no campaigns), exactly "#YENİ#" the new items tab, other non-blank text a stock
// search for it, blank text nothing.
enum class DuyuruEylemi { Yok, Kampanya, Yeni, Arama };
DuyuruEylemi DuyuruEylemiOf(const QString &arama, int musteriTipi);

// The "Duyurular" tab: the firm's announcements as large pictures, rebuilt every time the tab
// is shown; a double click runs the focused announcement's action.
class Duyurular final : public QObject {
    Q_OBJECT
public:
    Duyurular(OzellikOrtami &ortam, QObject *parent = nullptr);

    bool Yukle();
    bool yukleniyor() const;
    // The focused announcement's action.
    void DblClick();

    Grid *cxGridduyuru() const { return m_grid; }
    ResultTable &satirlar() { return *m_satirlar; }

signals:
    void yuklemeBitti(bool basarili);

private:
    OzellikOrtami &m_ortam;
    std::shared_ptr<ResultTable> m_satirlar; // duyuru (picture), baslik, arama
    Grid *m_grid = nullptr;
};

} // namespace zenvo

#pragma once

#include <QDate>
#include <QString>

namespace zenvo {

class ServerConnection;

// One PDF report the server builds (RaporGetir).
struct RaporIstegi {
    int raporno = 0;
    int bolum = 0;
    int idno = 0;   // the user asking (the session's Sirano)
    int carino = 0; // 0: every account the user may see
    QString saticiadi;
    QDate tarih1, tarih2;
};

inline constexpr const char *kRaporAlinamadi = "Rapor alınamadı !";

// Where a report is kept: the documents folder, "rapor", the report number, "-", the account
// number, ".pdf". Different reports never share a file.
QString RaporDosyaYolu(int raporno, int carino);

// Downloads the report on `bag` and opens it with the system's viewer. The file is written
// under a temporary name and replaces an older copy only when complete. A connection that does
// not open shows the connection message; a failed, empty or short transfer shows
// "Rapor alınamadı !" and opens nothing. True when the report was opened.
bool RaporIndirAc(ServerConnection &bag, const RaporIstegi &istek);

} // namespace zenvo

#pragma once

#include "server/resulttable.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zenvo {

class ExcelAction;
class Grid;
class ServerConnection;

// The invoice detail window "Evrak Ayrıntısı": the invoice's lines, its data from the first
// line and its totals from the server's totals row.
class Tayrinti_fatura final : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *owner);

    // Loads lines and totals on `bagc`, each with the connection message when it stays closed.
    void Yukle(ServerConnection &bagc, int carino, int idno);
    // Labels from `alt` and the first line (blank when either is empty); places the window.
    void EnIyile();

    ResultTable &fatura() { return m_fatura; }
    ResultTable &alt() { return m_alt; }
    Grid *cxGrid2() const { return m_grid; }
    QLabel *label(const char *name) const;
    QPushButton *Kapat() const { return m_kapat; }
    QPushButton *Button2() const { return m_button2; }
    ExcelAction *excel() const { return m_excel; }

private:
    ResultTable m_fatura;
    ResultTable m_alt;
    Grid *m_grid = nullptr;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_button2 = nullptr;
    ExcelAction *m_excel = nullptr;
};

// The collection detail window "Evrak Ayrıntı": the collection's rows and, for a payment by the
// virtual POS, "PDF Al" for its receipt.
class Tayrinti_tahsilat final : public QDialog {
    Q_OBJECT
public:
    // `con` is the connection of the download (not owned).
    Tayrinti_tahsilat(QWidget *owner, ServerConnection &con);

    // Loads the rows and the receipt number on `con`, with the connection message when it stays
    // closed (nothing is loaded then and the number stays 0).
    void Yukle(int idno);
    void EnIyile();
    // "PDF Al": the receipt saved as "sanalposodeme<sirano>.pdf" in the documents folder and
    // opened by the system. The download goes to a temporary file that replaces the earlier
    // copy only when it arrived whole; a failed download opens nothing and keeps that copy.
    // True when a receipt was saved.
    bool belgeyazClick();
    QString pdfYolu() const;

    int sirano() const { return m_sirano; }
    ResultTable &TAH() { return m_tah; }
    Grid *cxGrid2() const { return m_grid; }
    QPushButton *Kapat() const { return m_kapat; }
    QPushButton *Button2() const { return m_button2; }
    QPushButton *belgeyaz() const { return m_belgeyaz; }
    ExcelAction *excel() const { return m_excel; }

private:
    ServerConnection &m_con;
    int m_sirano = 0;
    ResultTable m_tah;
    Grid *m_grid = nullptr;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_button2 = nullptr;
    QPushButton *m_belgeyaz = nullptr;
    ExcelAction *m_excel = nullptr;
};

} // namespace zenvo

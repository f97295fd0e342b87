#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QWebEngineView;

namespace zenvo {

class OzellikOrtami;

// The firm's request form: a web page of the firm shown inside the client, closed only with
// "Kapat". Its caption is set by the caller.
class Tformistekyeni final : public QDialog {
    Q_OBJECT
public:
    explicit Tformistekyeni(QWidget *owner = nullptr);
    ~Tformistekyeni() override;
    void Git(const QString &adres); // navigates the view
    QWebEngineView *sitem() const { return m_sitem; }

private:
    QWebEngineView *m_sitem;
    QPushButton *Button1;
};

// Registers the login's update window and request form with the host (composition root).
void GirisPencereleriniKur(OzellikOrtami &ortam);

} // namespace zenvo

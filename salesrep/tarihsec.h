#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace zenvo {

// The date dialog of the customer reports: one date, or two for a range. "Seç" accepts.
class Ttarihsec final : public QDialog {
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *owner = nullptr);

    // One date only: the second label and picker are hidden.
    void TekTarih();

    // The pickers' values as whole days.
    QDate tarih1() const;
    QDate tarih2() const;

    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QDateEdit *DateTimePicker1() const { return m_picker1; }
    QDateEdit *DateTimePicker2() const { return m_picker2; }
    QPushButton *Button1() const { return m_button1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label1;
    QLabel *m_label2;
    QDateEdit *m_picker1;
    QDateEdit *m_picker2;
    QPushButton *m_button1;
};

} // namespace zenvo

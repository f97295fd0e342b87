/*
 * Builds a small tool dialog with two date pickers that start at the current date and a default
 * "Seç" button that accepts it. The caller may hide the second row with TekTarih before showing
 * the dialog, and after exec reads the chosen days through tarih1 and tarih2. Each time the dialog
 * appears, showEvent centres it over its owner and gives focus back to the first picker.
 */
#include "salesrep/tarihsec.h"

#include "widgets/fonts.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace zenvo {

Ttarihsec::Ttarihsec(QWidget *owner) : QDialog(owner, Qt::Tool) {
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    setFont(tahomaFont(13, true));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    const QDateTime simdi = QDateTime::currentDateTime();
    // The lambda captures simdi by reference and is only called inside the constructor, so both
    // pickers start from one reading of the clock.
    const auto picker = [this, &simdi](const char *name) {
        auto *p = new QDateEdit(this);
        p->setObjectName(QString::fromLatin1(name));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        p->setDateTime(simdi);
        p->setMinimumWidth(150);
        return p;
    };
    m_label1 = new QLabel(QStringLiteral("Tarih 1:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_picker1 = picker("DateTimePicker1");
    m_label2 = new QLabel(QStringLiteral("Tarih 2:"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_picker2 = picker("DateTimePicker2");
    m_button1 = new QPushButton(QStringLiteral("Seç"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, "Seç" is pressed by Enter from either picker, which accepts the
    // dialog.
    m_button1->setDefault(true);
    m_button1->setMinimumWidth(90);

    grid->addWidget(m_label1, 0, 0);
    grid->addWidget(m_picker1, 0, 1);
    grid->addWidget(m_label2, 1, 0);
    grid->addWidget(m_picker2, 1, 1);
    grid->addWidget(m_button1, 2, 0, 1, 2, Qt::AlignRight);
    // A fixed-size layout makes the dialog shrink when TekTarih hides the second row, instead of
    // leaving an empty gap.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    m_picker1->setFocus();
}

void Ttarihsec::TekTarih() {
    m_label2->hide();
    m_picker2->hide();
}

QDate Ttarihsec::tarih1() const {
    return m_picker1->date();
}

QDate Ttarihsec::tarih2() const {
    return m_picker2->date();
}

void Ttarihsec::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Centred on the owner.
    if (QWidget *owner = parentWidget()) {
        // Example: a 300x120 frame over an owner whose frame centre is (500,400) is moved to
        // top-left (350,340).
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    // Focus is set again here because showing the dialog can move it away from the first picker.
    m_picker1->setFocus();
}

} // namespace zenvo

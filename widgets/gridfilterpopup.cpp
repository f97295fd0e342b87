// The header filter popup: one checkable entry per value of a column, a search box and the
// buttons that apply, clear or drop the choice.

#include "widgets/grid.h"

#include "widgets/gridheader.h"
#include "widgets/gridmodel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace zenvo {

// Nothing opens for an unknown column, while detached, while filtering is off, or for a column not
// marked filterable. Only one popup lives at a time, so the previous one is deleted first.
void Grid::showFilterPopup(QStringView key) {
    const int column = columnIndex(key);
    if (column < 0 || !m_attached || !m_filtering || !m_model->columns()[column].filterable)
        return;
    delete m_popup;
    auto *popup = new QFrame(this, Qt::Popup);
    m_popup = popup;
    popup->setObjectName(QStringLiteral("filterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    // WA_DeleteOnClose destroys the popup on close. m_popup is cleared only if it still points at
    // this popup, so a newer popup opened meanwhile stays tracked.
    connect(popup, &QObject::destroyed, this, [this, popup] {
        if (m_popup == popup)
            m_popup = nullptr;
    });

    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    auto *search = new QLineEdit(popup);
    search->setObjectName(QStringLiteral("filterSearch"));
    search->setPlaceholderText(QStringLiteral("Ara..."));
    search->setClearButtonEnabled(true);
    auto *list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("filterList"));
    list->setUniformItemSizes(true);
    layout->addWidget(search);
    layout->addWidget(list, 1);
    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(QStringLiteral("Temizle"), popup);
    clear->setObjectName(QStringLiteral("filterClear"));
    auto *ok = new QPushButton(QStringLiteral("Tamam"), popup);
    ok->setObjectName(QStringLiteral("filterOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("İptal"), popup);
    cancel->setObjectName(QStringLiteral("filterCancel"));
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // filterValues() lists the texts of rows that pass the other columns' filters, with "" first
    // for blank cells. The blank entry is labelled "(Boş)" but keeps "" as its value.
    const QStringList values = m_model->filterValues(column);
    const bool filtered = m_model->isFiltered(column);
    const QStringList current = m_model->filter(column);
    const QSet<QString> active(current.begin(), current.end());
    // Entry 0 is the "(Tümü)" toggle, which has no value. Every loop below starts at 1 to skip it.
    auto *all = new QListWidgetItem(QStringLiteral("(Tümü)"), list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? QStringLiteral("(Boş)") : value, list);
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without an active filter every value starts checked; with one, only the texts it holds
        // are checked.
        item->setCheckState(!filtered || active.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // The "(Tümü)" state reflects only the entries the search leaves shown: unchecked when none
    // are checked, checked when all are, partial otherwise. OK is enabled while any entry is
    // checked, hidden ones included, so an empty choice can never be applied. Signals are blocked
    // so that setting the toggle does not re-enter itemChanged.
    auto syncAll = [list, all, ok] {
        int on = 0, shown = 0;
        bool any = false;
        for (int i = 1; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            any = any || item->checkState() == Qt::Checked;
            if (item->isHidden())
                continue;
            ++shown;
            on += item->checkState() == Qt::Checked ? 1 : 0;
        }
        const bool blocked = list->blockSignals(true);
        all->setCheckState(on == 0 ? Qt::Unchecked
                                   : (on == shown ? Qt::Checked : Qt::PartiallyChecked));
        list->blockSignals(blocked);
        ok->setEnabled(any);
    };
    syncAll();
    connect(list, &QListWidget::itemChanged, popup, [list, all, syncAll](QListWidgetItem *item) {
        // Any state of the toggle other than Unchecked checks every shown entry. Entries hidden by
        // the search keep their state.
        if (item == all) {
            const Qt::CheckState state =
                all->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
            const bool blocked = list->blockSignals(true);
            for (int i = 1; i < list->count(); ++i)
                if (!list->item(i)->isHidden())
                    list->item(i)->setCheckState(state);
            list->blockSignals(blocked);
        }
        syncAll();
    });
    // Entries whose label does not contain the search text (ignoring case) are hidden. The blank
    // entry is matched by its label "(Boş)".
    connect(search, &QLineEdit::textChanged, popup, [list, syncAll](const QString &text) {
        for (int i = 1; i < list->count(); ++i)
            list->item(i)->setHidden(!text.isEmpty() &&
                                     !list->item(i)->text().contains(text, Qt::CaseInsensitive));
        syncAll();
    });
    connect(clear, &QPushButton::clicked, popup, [this, popup, column] {
        popup->close();
        m_model->clearFilter(column);
    });
    connect(cancel, &QPushButton::clicked, popup, &QWidget::close);
    // The choice includes entries hidden by the search. When every value is chosen (for example
    // all 5 of 5), the filter is cleared rather than stored, so the column does not show as
    // filtered while passing every row.
    connect(ok, &QPushButton::clicked, popup, [this, popup, list, column] {
        QStringList chosen;
        for (int i = 1; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                chosen << list->item(i)->data(Qt::UserRole).toString();
        popup->close();
        if (chosen.size() == list->count() - 1)
            m_model->clearFilter(column);
        else
            m_model->setFilter(column, chosen);
    });

    const int x = m_header->sectionViewportPosition(column);
    const QPoint at = m_header->viewport()->mapToGlobal(QPoint(std::max(x, 0), m_header->height()));
    // The popup opens under the column's header, with its left edge clamped to 0 when the column
    // is scrolled partly out. Its width is the section width held between 240 and 420: a 100 px
    // column gives 240, a 600 px column gives 420.
    popup->resize(std::max(240, std::min(m_header->sectionSize(column), 420)), 320);
    popup->move(at);
    popup->show();
    search->setFocus();
}

} // namespace zenvo

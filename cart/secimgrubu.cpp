/*
 * Keeps radio buttons in a titled group box, each paired with an integer id, and reports clicks as
 * item indexes. An item's index is its position in m_items, which the click handler and the
 * accessors search. The layout ends in a stretch, and addItem inserts each button before it, so
 * items stack at the top. After clear, indexes and object names restart at 0.
 */
#include "cart/secimgrubu.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zenvo {

SecimGrubu::SecimGrubu(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(8, 4, 4, 4);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    m_group->setExclusive(true);
    // The group hands back only the button, so its index is found by a linear search of m_items; a
    // button not in the list emits nothing.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items[i].button == b) {
                emit clicked(i);
                return;
            }
        }
    });
}

void SecimGrubu::clear() {
    for (const Item &item : std::as_const(m_items)) {
        // The button leaves the group before it is deleted, so the group keeps no pointer to it.
        m_group->removeButton(item.button);
        delete item.button;
    }
    m_items.clear();
}

void SecimGrubu::addItem(const QString &text, int id) {
    auto *b = new QRadioButton(text, this);
    // Names follow position: the third item added after a clear is "secim2".
    b->setObjectName(QStringLiteral("secim%1").arg(m_items.size()));
    m_group->addButton(b);
    m_layout->insertWidget(int(m_items.size()), b);
    m_items.append({b, id});
}

QString SecimGrubu::itemText(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index].button->text() : QString();
}

int SecimGrubu::itemId(int index) const {
    // An index outside 0..count()-1 gives 0, which callers cannot tell apart from a real id of 0.
    return index >= 0 && index < m_items.size() ? m_items[index].id : 0;
}

QRadioButton *SecimGrubu::button(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index].button : nullptr;
}

int SecimGrubu::itemIndex() const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].button->isChecked())
            return i;
    }
    return -1;
}

void SecimGrubu::setItemIndex(int index) {
    if (index >= 0 && index < m_items.size()) {
        m_items[index].button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift that for a moment to clear it.
    m_group->setExclusive(false);
    for (const Item &item : std::as_const(m_items))
        item.button->setChecked(false);
    m_group->setExclusive(true);
}

void SecimGrubu::clickItem(int index) {
    if (QRadioButton *b = button(index))
        b->click();
}

void SecimGrubu::setOnerilenGenislik(int width) {
    m_onerilen = width;
    updateGeometry();
}

QSize SecimGrubu::sizeHint() const {
    QSize s = QGroupBox::sizeHint();
    // With m_onerilen 135 and content 120 wide the hint is 135; with content 180 wide it stays
    // 180.
    s.setWidth(std::max(s.width(), m_onerilen));
    return s;
}

QSize SecimGrubu::minimumSizeHint() const {
    // Whole captions: the content's own width, not the group's usual minimum.
    return QGroupBox::minimumSizeHint().expandedTo(QGroupBox::sizeHint());
}

} // namespace zenvo

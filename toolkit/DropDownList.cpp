#include "DropDownList.h"

#include <QSignalBlocker>

DropDownList::DropDownList(QWidget *parent) : QComboBox(parent)
{
    // A user's pick: the mouse in the popup, arrow keys or the wheel on the closed list.
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

void DropDownList::Clear()
{
    const QSignalBlocker quiet(this);
    clear();
}

void DropDownList::AddItem(const QString &text)
{
    AddItem(text, QVariant());
}

void DropDownList::AddItem(const QString &text, const QVariant &itemData)
{
    AddItems({text}, {itemData});
}

void DropDownList::AddItems(const QStringList &texts, const QVariantList &itemData)
{
    const QSignalBlocker quiet(this);
    const int selected = currentIndex();
    const int first = count();
    addItems(texts);
    for (int i = 0; i < itemData.size() && i < texts.size(); ++i) {
        if (itemData.at(i).isValid())
            setItemData(first + i, itemData.at(i));
    }
    // QComboBox selects the first entry added to an empty list; the screens expect none.
    if (currentIndex() != selected)
        setCurrentIndex(selected);
}

QString DropDownList::List(int index) const
{
    return index >= 0 && index < count() ? itemText(index) : QString();
}

QVariant DropDownList::ItemData(int index) const
{
    return index >= 0 && index < count() ? itemData(index) : QVariant();
}

void DropDownList::setListIndex(int index)
{
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index >= 0 && index < count() ? index : -1);
    }
    emit Click();
}

#pragma once

#include <QComboBox>
#include <QVariant>

// A drop-down list of codes as the screens use it: entries with an optional value, and a
// selected position (ListIndex, -1 for none) whose writing raises Click, as the user's own
// choice does, even when the position does not change. Filling or clearing the list raises
// nothing; a pick by the user (mouse, arrow keys, wheel) raises Click once.
//
// Screens place it in their Designer forms as a QComboBox promoted to DropDownList and connect
// their handler to Click() alone, never to QComboBox's own signals.
class DropDownList : public QComboBox
{
    Q_OBJECT

public:
    explicit DropDownList(QWidget *parent = nullptr);

    // Empties the list; the selection becomes -1. Raises nothing.
    void Clear();
    // Appends an entry; the selection stays as it was (-1 on a fresh list). Raises nothing.
    void AddItem(const QString &text);
    void AddItem(const QString &text, const QVariant &itemData);
    // Appends many entries at once (one repaint), texts and values in step; raises nothing.
    void AddItems(const QStringList &texts, const QVariantList &itemData = {});

    int ListCount() const { return count(); }
    // The text and value of an entry; empty for a position outside the list.
    QString List(int index) const;
    QVariant ItemData(int index) const;

    int ListIndex() const { return currentIndex(); }
    // Selects the entry (-1: none) and raises Click, whether or not the position changed.
    // A position outside the list selects none.
    void setListIndex(int index);

signals:
    void Click();
};

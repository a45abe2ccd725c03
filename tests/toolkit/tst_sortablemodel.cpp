// Sorting a list by a heading, one table per kind of column: names and codes as a reader counts
// them, amounts as numbers, dates as dates, empty values last either way, ties in the order the
// rows were read (a reversal too), the total row last, and the selected row followed to its new
// place; the same through a click on a view's heading.
#include "SortableModel.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <cmath>

namespace {

// One column of values, each row named by its label, closed by a total row when asked.
class ValueList : public SortableModel
{
public:
    ValueList(CsvFile::Kind kind, bool totalRow) : m_kind(kind), m_totalRow(totalRow) {}

    void load(const QStringList &labels, const QVariantList &values)
    {
        beginResetModel();
        m_labels = labels;
        m_values = values;
        rowsLoaded(int(m_labels.size()));
        endResetModel();
    }
    QStringList labels() const
    {
        QStringList shown;
        for (int r = 0; r < rowCount(); ++r)
            shown.append(data(index(r, 0)).toString());
        return shown;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_labels.size()) + (m_totalRow ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (index.row() == m_labels.size())
            return role == Qt::DisplayRole && index.column() == 0 ? QStringLiteral("合計")
                                                                  : QVariant();
        if (role == Qt::DisplayRole && index.column() == 0)
            return m_labels.at(loadedRow(index.row()));
        if (role == ValueRole || role == Qt::DisplayRole)
            return sortValue(loadedRow(index.row()), index.column());
        return {};
    }
    CsvFile::Kind columnKind(int column) const override
    {
        return column == 1 ? m_kind : CsvFile::Kind::Text;
    }

protected:
    QVariant sortValue(int loadedRow, int column) const override
    {
        return column == 0 ? QVariant(m_labels.at(loadedRow)) : m_values.at(loadedRow);
    }

private:
    CsvFile::Kind m_kind;
    bool m_totalRow;
    QStringList m_labels;
    QVariantList m_values;
};

QVariant none()
{
    return QVariant();
}

} // namespace

class tst_SortableModel : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void selectionFollowsItsRow();
    void reloadKeepsTheOrder();
    void headingClicks();
};

void tst_SortableModel::order_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("labels"); // rows are labelled by their read position

    const int text = int(CsvFile::Kind::Text);
    const int amount = int(CsvFile::Kind::Amount);
    const int date = int(CsvFile::Kind::Date);
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    const QVariantList banks{"第10銀行", "第2銀行", "第1銀行", "あおば銀行", "第１１銀行"};
    QTest::newRow("names as a reader counts")
        << text << banks << up << QStringList{"3", "2", "1", "0", "4"};
    QTest::newRow("names reversed")
        << text << banks << down << QStringList{"4", "0", "1", "2", "3"};
    const QVariantList codes{"10", "9", "01", "1", "A2", "A10"};
    QTest::newRow("codes: numbers by value, leading zero first")
        << text << codes << up << QStringList{"2", "3", "1", "0", "4", "5"};
    QTest::newRow("empty names last")
        << text << QVariantList{"b", "", "a", none()} << up << QStringList{"2", "0", "1", "3"};
    QTest::newRow("empty names last reversed too")
        << text << QVariantList{"b", "", "a", none()} << down << QStringList{"0", "2", "1", "3"};
    const QVariantList amounts{1000.0, -5.0, 200.0, none(), 12.5, std::nan("")};
    QTest::newRow("amounts as numbers")
        << amount << amounts << up << QStringList{"1", "4", "2", "0", "3", "5"};
    QTest::newRow("amounts reversed")
        << amount << amounts << down << QStringList{"0", "2", "4", "1", "3", "5"};
    const QVariantList dates{QDate(2031, 1, 2), QDate(2030, 12, 31), none(), QDate(2031, 1, 10),
                             QDate()};
    QTest::newRow("dates") << date << dates << up << QStringList{"1", "0", "3", "2", "4"};
    QTest::newRow("dates reversed")
        << date << dates << down << QStringList{"3", "0", "1", "2", "4"};
    QTest::newRow("stored dates as texts")
        << date << QVariantList{"2031-01-02", "2030-12-31", ""} << up << QStringList{"1", "0", "2"};
    const QVariantList ties{"A", "B", "A", "B"};
    QTest::newRow("ties in the order read")
        << text << ties << up << QStringList{"0", "2", "1", "3"};
    QTest::newRow("ties in the order read reversed")
        << text << ties << down << QStringList{"1", "3", "0", "2"};
}

void tst_SortableModel::order()
{
    QFETCH(int, kind);
    QFETCH(QVariantList, values);
    QFETCH(int, order);
    QFETCH(QStringList, labels);

    QStringList read;
    for (int r = 0; r < values.size(); ++r)
        read.append(QString::number(r));
    ValueList list(CsvFile::Kind(kind), true);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.load(read, values);
    list.sort(1, Qt::SortOrder(order));
    QCOMPARE(list.labels(), labels + QStringList{"合計"});
    // Back to the order read.
    list.sort(-1);
    QCOMPARE(list.labels(), read + QStringList{"合計"});
}

void tst_SortableModel::selectionFollowsItsRow()
{
    ValueList list(CsvFile::Kind::Amount, false);
    list.load({"a", "b", "c"}, {3.0, 1.0, 2.0});
    const QPersistentModelIndex chosen = list.index(0, 1); // "a", 3
    list.sort(1, Qt::AscendingOrder);
    QCOMPARE(list.labels(), (QStringList{"b", "c", "a"}));
    QCOMPARE(chosen.row(), 2);
    QCOMPARE(chosen.data(SortableModel::ValueRole), QVariant(3.0));
}

void tst_SortableModel::reloadKeepsTheOrder()
{
    // A list read again (after a change) comes in the order the user chose.
    ValueList list(CsvFile::Kind::Text, false);
    list.load({"x", "y"}, {"第2", "第10"});
    list.sort(1, Qt::DescendingOrder);
    list.load({"p", "q", "r"}, {"第3", "第20", "第1"});
    QCOMPARE(list.labels(), (QStringList{"q", "p", "r"}));
}

void tst_SortableModel::headingClicks()
{
    ValueList list(CsvFile::Kind::Amount, true);
    list.load({"a", "b", "c"}, {20.0, 100.0, 3.0});
    QTreeView view;
    view.setModel(&list);
    SortableModel::sortByHeadings(&view);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(list.labels(), (QStringList{"a", "b", "c", "合計"}));
    QCOMPARE(view.header()->sortIndicatorSection(), -1);
    QHeaderView *header = view.header();
    auto click = [header](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2));
    };
    click(1);
    QCOMPARE(list.labels(), (QStringList{"c", "a", "b", "合計"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(1);
    QCOMPARE(list.labels(), (QStringList{"b", "a", "c", "合計"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(0);
    QCOMPARE(list.labels(), (QStringList{"a", "b", "c", "合計"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

QTEST_MAIN(tst_SortableModel)
#include "tst_sortablemodel.moc"

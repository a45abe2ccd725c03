/*
 * Builds the date control from three boxes and three unit labels, keeps its properties and guards
 * the focus. Property setters store the value, hand it on to the boxes where it concerns them and
 * emit propertyChanged; loading a stored screen runs through the same setters. An event filter on
 * the application sees clicks, wheel turns and shortcuts before the focus moves and asks
 * allowFocusLeave whether the current box may be left. A refusal swallows the event and shows a
 * message, during which m_checking blocks further moves. Geometry is calculated in twips and
 * rounded to pixels last.
 */
#include "DateTextBox.h"

#include "DateBox.h"
#include "DateRules.h"
#include "KeyCodes.h"
#include "OleColor.h"
#include "StoredValues.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace {

// Pairs a dispatch number with its published name. The lookups in both directions scan the same
// table, so a new member needs a single entry.
struct Dispatch
{
    int id;
    const char *name;
};

// Properties in the order of the interface, then the events.
constexpr Dispatch DispatchTable[] = {
    {0x68030011, "IMEMode"},
    {0x68030010, "Enabled"},
    {0x6803000F, "BackColor"},
    {0x6803000E, "ForeColor"},
    {0x6803000D, "Font"},
    {0x6803000C, "TextForeColor"},
    {0x6803000B, "TextBackColor"},
    {0x6803000A, "SelTextOnFocus"},
    {0x68030009, "YearMode"},
    {0x68030008, "Locked"},
    {0x68030007, "IsValidate"},
    {0x68030006, "MoveFocus"},
    {0x68030005, "ExitFocusOnFull"},
    {0x68030004, "DateValue"},
    {0x68030003, "YearText"},
    {0x68030002, "MonthText"},
    {0x68030001, "DayText"},
    {0x68030000, "IsEmpty"},
    {1, "Click"},
    {2, "DblClick"},
    {3, "Change"},
    {4, "KeyPress"},
    {5, "KeyUp"},
    {6, "KeyDown"},
    {7, "MouseDown"},
    {8, "MouseMove"},
    {9, "MouseUp"},
};

// The stored settings, in the order they are saved and loaded.
const char *const StoredKeys[] = {
    "Font",           "IMEMode",  "BackColor", "ForeColor", "TextForeColor",   "TextBackColor",
    "SelTextOnFocus", "YearMode", "Locked",    "MoveFocus", "ExitFocusOnFull", "YearText",
    "MonthText",      "DayText",  "Enabled",   "DateValue",
};

// The original rounded to the even neighbour; with whole twips no half ever occurs, but the
// rule costs nothing.
int roundHalfEven(qint64 numerator, qint64 denominator)
{
    // The remainder is doubled to compare it with half the denominator without fractions: 250/100
    // gives 2 and 350/100 gives 4. The numerator must not be negative, because the remainder would
    // then be negative too and never round away from zero.
    const qint64 quotient = numerator / denominator;
    const qint64 twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient % 2) != 0))
        return int(quotient + 1);
    return int(quotient);
}

// The default size of 2400 by 500 twips becomes 160 by 33 pixels, since 500 / 15 is 33.3.
int toPixels(int twips)
{
    return qRound(double(twips) / DateTextBox::TwipsPerPixel);
}

void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    // The edges are rounded, not the width and height. Two parts that share an edge in twips then
    // share it in pixels too, without a gap or overlap from separate rounding.
    const int x = toPixels(left);
    const int y = toPixels(top);
    widget->setGeometry(x, y, toPixels(left + width) - x, toPixels(top + height) - y);
}

// Follows the chain to its end, because the last proxy is the widget that really receives the
// focus. A null widget gives null.
QWidget *deepestFocusProxy(QWidget *widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

bool takesPartInValidation(const QWidget *target)
{
    // The nearest widget that says anything decides, so a host can mark a composite widget
    // (a date edit, a combo box) without knowing its inner parts.
    for (const QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // An unset property gives an invalid QVariant, which is different from one set to false;
        // only a set one ends the search. When none is set up to the window, the target takes
        // part.
        const QVariant causes = w->property("CausesValidation");
        if (causes.isValid())
            return causes.toBool();
    }
    return true;
}

// Walks from the widget under the pointer up through its parents until one accepts the focus. The
// result is nullptr when the focus would not move, which allowFocusLeave treats as permission.
QWidget *clickFocusTarget(QWidget *widget, QPoint local, Qt::FocusPolicy policy)
{
    // Mirrors how Qt picks the widget that a click or a wheel turn gives the focus to.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        QWidget *proxy = deepestFocusProxy(w);
        // The whole policy value must be present, as Qt::WheelFocus contains the bits of
        // Qt::ClickFocus: a widget that accepts only clicks must not count as a wheel target.
        const bool wants = (w->focusPolicy() & policy) == policy &&
                           (proxy == w || (proxy->focusPolicy() & policy) == policy);
        if (w->isEnabled() && w->rect().contains(local) && wants)
            return proxy;
        if (w->isWindow() || proxy->hasFocus())
            return nullptr;
        // The point is relative to w, so adding the position of w makes it relative to the parent
        // examined next.
        local += w->pos();
    }
    return nullptr;
}

// The bits add up, so left and right held together give 3.
short mouseButtonBits(Qt::MouseButtons buttons)
{
    short bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= 1;
    if (buttons & Qt::RightButton)
        bits |= 2;
    if (buttons & Qt::MiddleButton)
        bits |= 4;
    return bits;
}

// Shift is 1, Ctrl 2 and Alt 4; Shift with Alt gives 5.
short modifierBits(Qt::KeyboardModifiers modifiers)
{
    short bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= 1;
    if (modifiers & Qt::ControlModifier)
        bits |= 2;
    if (modifiers & Qt::AltModifier)
        bits |= 4;
    return bits;
}

QFont fullyResolved(QFont font)
{
    // A child whose every font attribute is its own keeps it when the surface's font changes.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

} // namespace

// The boxes must exist before m_boxes is filled, and m_boxes before any setter loops over it. The
// surface colours start as system colour values, which are turned into real colours only when a
// palette is built.
DateTextBox::DateTextBox(QWidget *parent)
    : QWidget(parent), m_backColor(OleColor::ButtonFace), m_foreColor(OleColor::ButtonText)
{
    setObjectName(QStringLiteral("DateTextBox"));
    setAutoFillBackground(true);
    // Without tracking, Qt sends move events only while a button is held, and the host would miss
    // plain movements over the surface.
    setMouseTracking(true);

    m_textYear = new DateBox(this, QStringLiteral("TextYear"));
    m_textMonth = new DateBox(this, QStringLiteral("TextMonth"));
    m_textDay = new DateBox(this, QStringLiteral("TextDay"));
    // Left-to-right order, used wherever a setting goes to all three boxes.
    m_boxes = {m_textYear, m_textMonth, m_textDay};

    const QFont interfaceFont = fullyResolved(QApplication::font());
    const QPalette appPalette = QApplication::palette();
    auto makeLabel = [&](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFocusPolicy(Qt::NoFocus);
        label->setFont(interfaceFont);
        // Labels keep the colours they were created with: opaque button face, button text.
        QPalette p;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Window,
                       OleColor::toColor(OleColor::ButtonFace, appPalette));
            p.setColor(group, QPalette::WindowText,
                       OleColor::toColor(OleColor::ButtonText, appPalette));
        }
        label->setPalette(p);
        label->setAutoFillBackground(true);
        // A click or mouse movement over a unit reaches the host as nothing at all.
        label->setAttribute(Qt::WA_NoMousePropagation);
        return label;
    };
    m_labelY = makeLabel("LabelY", QStringLiteral("年"));
    m_labelM = makeLabel("LabelM", QStringLiteral("月"));
    m_labelD = makeLabel("LabelD", QStringLiteral("日"));

    for (DateBox *box : m_boxes)
        box->setFont(interfaceFont);
    setTabOrder(m_textYear, m_textMonth);
    setTabOrder(m_textMonth, m_textDay);
    // A host that gives the control the focus gives it to the year box.
    setFocusProxy(m_textYear);

    applySurfaceColors();
    resize(sizeHint());
    // The filter sits on the application because the events that move the focus away belong to
    // other widgets. Each control installs its own and reacts only while one of its own boxes has
    // the focus. Qt drops the filter when the control is destroyed.
    qApp->installEventFilter(this);
}

QSize DateTextBox::sizeHint() const
{
    return {toPixels(NewWidthTwips), toPixels(NewHeightTwips)};
}

// Writes the fields directly instead of calling the setters, so no propertyChanged is emitted and
// nothing is handed on to the boxes.
void DateTextBox::initProperties()
{
    resize(toPixels(NewWidthTwips), toPixels(NewHeightTwips));
    m_imeMode = 0;
    m_selTextOnFocus = true;
    // The year box's length limit stays unset until YearMode is written or loaded.
    m_yearMode = 0;
    m_locked = false;
    m_moveFocus = true;
    m_exitFocusOnFull = false;
    m_enabled = true;
    m_dateText.clear();
}

// Values go through the public setters, so the boxes follow and propertyChanged is emitted as for
// a write by the host. DateValue comes last: a date that parses replaces the three texts loaded
// just before it.
void DateTextBox::readProperties(const QVariantMap &bag)
{
    using namespace StoredValues;
    auto value = [&bag](const char *key) {
        return StoredValues::find(bag, QString::fromLatin1(key));
    };

    if (const auto v = value("Font")) {
        if (const auto stored = toFont(*v)) {
            // The charset is kept beside the font because QFont has no place for it;
            // writeProperties puts the two together again.
            if (stored->charset)
                m_fontCharset = *stored->charset;
            setFontObject(stored->font);
        }
    }
    // The loaders share one pattern: look the key up, convert it, and call the setter only if both
    // succeed. Otherwise the current value stays as it is.
    auto loadInt = [&](const char *key, auto write) {
        if (const auto v = value(key))
            if (const auto n = toInt32(*v))
                write(*n);
    };
    auto loadColor = [&](const char *key, auto write) {
        if (const auto v = value(key))
            if (const auto c = toColor(*v))
                write(*c);
    };
    auto loadBool = [&](const char *key, auto write) {
        if (const auto v = value(key))
            if (const auto b = toBool(*v))
                write(*b);
    };
    auto loadText = [&](const char *key, auto write) {
        if (const auto v = value(key))
            if (const auto t = toText(*v))
                write(*t);
    };
    loadInt("IMEMode", [this](qint32 n) { setIMEMode(IMEModeConst(n)); });
    loadColor("BackColor", [this](quint32 c) { setBackColor(c); });
    loadColor("ForeColor", [this](quint32 c) { setForeColor(c); });
    loadColor("TextForeColor", [this](quint32 c) { setTextForeColor(c); });
    loadColor("TextBackColor", [this](quint32 c) { setTextBackColor(c); });
    loadBool("SelTextOnFocus", [this](bool b) { setSelTextOnFocus(b); });
    loadInt("YearMode", [this](qint32 n) { setYearMode(YearModeConst(n)); });
    loadBool("Locked", [this](bool b) { setLocked(b); });
    loadBool("MoveFocus", [this](bool b) { setMoveFocus(b); });
    loadBool("ExitFocusOnFull", [this](bool b) { setExitFocusOnFull(b); });
    loadText("YearText", [this](const QString &t) { setYearText(t); });
    loadText("MonthText", [this](const QString &t) { setMonthText(t); });
    loadText("DayText", [this](const QString &t) { setDayText(t); });
    loadBool("Enabled", [this](bool b) { setEnabledFlag(b); });
    loadText("DateValue", [this](const QString &t) { setDateValue(t); });
}

// Text colours are read from the year box, the one from which the setters copy to the other two.
QVariantMap DateTextBox::writeProperties() const
{
    return {
        {QStringLiteral("Font"), StoredValues::fromFont(font(), m_fontCharset)},
        {QStringLiteral("IMEMode"), m_imeMode},
        {QStringLiteral("BackColor"), uint(m_backColor)},
        {QStringLiteral("ForeColor"), uint(m_foreColor)},
        {QStringLiteral("TextForeColor"), uint(m_textYear->foreColorValue())},
        {QStringLiteral("TextBackColor"), uint(m_textYear->backColorValue())},
        {QStringLiteral("SelTextOnFocus"), m_selTextOnFocus},
        {QStringLiteral("YearMode"), m_yearMode},
        {QStringLiteral("Locked"), m_locked},
        {QStringLiteral("MoveFocus"), m_moveFocus},
        {QStringLiteral("ExitFocusOnFull"), m_exitFocusOnFull},
        {QStringLiteral("YearText"), m_textYear->text()},
        {QStringLiteral("MonthText"), m_textMonth->text()},
        {QStringLiteral("DayText"), m_textDay->text()},
        {QStringLiteral("Enabled"), m_enabled},
        {QStringLiteral("DateValue"), m_dateText},
    };
}

QStringList DateTextBox::storedKeys() const
{
    // A QVariantMap is sorted by key and cannot carry the saving order, so callers that need it
    // take it from this list.
    QStringList keys;
    for (const char *key : StoredKeys)
        keys << QString::fromLatin1(key);
    return keys;
}

// Properties and events share one number space; an unknown number gives an empty string.
QString DateTextBox::dispatchName(int dispId) const
{
    for (const Dispatch &d : DispatchTable) {
        if (d.id == dispId)
            return QString::fromLatin1(d.name);
    }
    return {};
}

int DateTextBox::dispatchId(const QString &name) const
{
    for (const Dispatch &d : DispatchTable) {
        // Names match without regard to case, so "yeartext" finds YearText. The result 0 for an
        // unknown name is unambiguous, as no entry uses that number.
        if (name.compare(QLatin1StringView(d.name), Qt::CaseInsensitive) == 0)
            return d.id;
    }
    return 0;
}

void DateTextBox::notify(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

Qt::InputMethodHints DateTextBox::inputMethodHints(int imeMode)
{
    switch (imeMode) {
    case IMEOff:
    case IMEAlphaFull:
    case IMEAlpha:
        // Latin input preferred; the user may still switch the input method on.
        return Qt::ImhPreferLatin;
    case IMEOffFixed:
        return Qt::ImhLatinOnly;
    case IMENoControl:
    case IMEOn:
    case IMEHiragana:
    case IMEKatakana:
    case IMEKatakanaHalf:
    default:
        // Qt has no hint that turns an input method on or picks a kana mode: leave it free.
        return Qt::ImhNone;
    }
}

// The number is stored as given, so the property reads back even a value outside the enumeration;
// the hints for such a value fall into the default case.
void DateTextBox::setIMEMode(IMEModeConst mode)
{
    m_imeMode = int(mode);
    for (DateBox *box : m_boxes)
        box->setInputMethodHints(inputMethodHints(m_imeMode));
    notify("IMEMode");
}

// Only the boxes are disabled. The control itself stays enabled as a widget, so m_enabled, not
// isEnabled(), holds the value of the property.
void DateTextBox::setEnabledFlag(bool enabled)
{
    m_enabled = enabled;
    for (DateBox *box : m_boxes)
        box->setEnabled(enabled);
    notify("Enabled");
    update();
}

void DateTextBox::applySurfaceColors()
{
    // Starts from the current palette so that the other roles survive. All three groups get the
    // same colours, which keeps the surface from changing when the window loses activation. The
    // stored values stay unconverted, so the properties read back what was written.
    QPalette p = palette();
    const QPalette app = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, OleColor::toColor(m_backColor, app));
        p.setColor(group, QPalette::WindowText, OleColor::toColor(m_foreColor, app));
    }
    setPalette(p);
}

void DateTextBox::setBackColor(uint color)
{
    m_backColor = color;
    applySurfaceColors();
    notify("BackColor");
    update();
}

void DateTextBox::setForeColor(uint color)
{
    m_foreColor = color;
    applySurfaceColors();
    notify("ForeColor");
    update();
}

void DateTextBox::setFontObject(const QFont &newFont)
{
    setFont(newFont);
    // The boxes take the face only; their size, weight and style stay their own.
    for (DateBox *box : m_boxes) {
        QFont boxFont = box->font();
        // A font may carry only a single family name; the list is then built from it, so the boxes
        // get a face in either case.
        boxFont.setFamilies(newFont.families().isEmpty() ? QStringList{newFont.family()}
                                                         : newFont.families());
        box->setFont(fullyResolved(boxFont));
    }
    notify("Font");
    update();
}

uint DateTextBox::TextForeColor() const
{
    return m_textYear->foreColorValue();
}

void DateTextBox::setTextForeColor(uint color)
{
    m_textYear->setForeColorValue(color);
    // The other boxes take what the year box reports, not the argument, so the three agree even if
    // the box adjusts the value.
    m_textMonth->setForeColorValue(m_textYear->foreColorValue());
    m_textDay->setForeColorValue(m_textYear->foreColorValue());
    notify("TextForeColor");
}

uint DateTextBox::TextBackColor() const
{
    return m_textMonth->backColorValue();
}

// Works like setTextForeColor. TextBackColor() reads the month box, which gets its value from the
// year box here.
void DateTextBox::setTextBackColor(uint color)
{
    m_textYear->setBackColorValue(color);
    m_textMonth->setBackColorValue(m_textYear->backColorValue());
    m_textDay->setBackColorValue(m_textYear->backColorValue());
    notify("TextBackColor");
    update();
}

void DateTextBox::setSelTextOnFocus(bool select)
{
    m_selTextOnFocus = select;
    notify("SelTextOnFocus");
}

void DateTextBox::setYearMode(YearModeConst mode)
{
    m_yearMode = int(mode);
    // Every mode except YearTwoDigits gives a limit of 4.
    m_textYear->setLengthLimit(m_yearMode == YearTwoDigits ? 2 : 4);
    update();
    notify("YearMode");
}

// Locking makes the boxes read-only but does not disable them, so they can still take the focus
// and their text can be selected.
void DateTextBox::setLocked(bool locked)
{
    m_locked = locked;
    for (DateBox *box : m_boxes)
        box->setReadOnly(locked);
    notify("Locked");
}

void DateTextBox::setMoveFocus(bool move)
{
    m_moveFocus = move;
    notify("MoveFocus");
}

void DateTextBox::setExitFocusOnFull(bool exit)
{
    m_exitFocusOnFull = exit;
    notify("ExitFocusOnFull");
}

// Accepts an empty text, which clears the boxes, or one that parseDateText understands. Anything
// else returns early: no box changes and no signal is emitted.
void DateTextBox::setDateValue(const QString &text)
{
    std::optional<QDate> date;
    if (!text.isEmpty()) {
        date = DateRules::parseDateText(text);
        if (!date)
            return;
    }
    // The text is kept as written, while the boxes get plain numbers: "25-4-1" stays the DateValue
    // and the boxes show 2025, 4 and 1. The year has its full digits even in two-digit mode, which
    // is why the setters bypass the length limit.
    m_dateText = text;
    if (date) {
        setYearText(QString::number(date->year()));
        setMonthText(QString::number(date->month()));
        setDayText(QString::number(date->day()));
    } else {
        setYearText(QString());
        setMonthText(QString());
        setDayText(QString());
    }
    // Sent last, after the signals for the three texts, so a listener finds the boxes already
    // filled.
    notify("DateValue");
}

QString DateTextBox::YearText() const
{
    return m_textYear->text();
}

// Changes the box alone; m_dateText keeps its value. The same holds for the month and day setters.
void DateTextBox::setYearText(const QString &text)
{
    m_textYear->setTextUnchecked(text);
    notify("YearText");
    m_textYear->update();
}

QString DateTextBox::MonthText() const
{
    return m_textMonth->text();
}

void DateTextBox::setMonthText(const QString &text)
{
    m_textMonth->setTextUnchecked(text);
    notify("MonthText");
    m_textMonth->update();
}

QString DateTextBox::DayText() const
{
    return m_textDay->text();
}

void DateTextBox::setDayText(const QString &text)
{
    m_textDay->setTextUnchecked(text);
    notify("DayText");
    m_textDay->update();
}

// The parts have no Qt layout, so each new size has to place them again.
void DateTextBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void DateTextBox::layoutParts()
{
    // Widened to 64 bits before the multiplications by the percentages below.
    const qint64 w = qint64(width()) * TwipsPerPixel;
    const int h = height() * TwipsPerPixel;
    // At the default 2400 twips the year box is 576 wide, month and day are 384 each and a unit is
    // 288. The parts then run 100-676, 676-964, 964-1348, 1348-1636, 1636-2020 and 2020-2308. The
    // shares add up to 92 percent, which leaves room for the fixed left margin.
    const int yearWidth = roundHalfEven(w * 24, 100);
    const int monthWidth = roundHalfEven(w * 16, 100);
    const int dayWidth = roundHalfEven(w * 16, 100);
    const int unitWidth = roundHalfEven(w * 12, 100);
    constexpr int boxLeft = 100;
    constexpr int labelTop = 70;
    // Labels start lower than the boxes so their text sits level with the boxes' text; their
    // lower part falls outside the control and is cut off.
    placeTwips(m_textYear, boxLeft, 0, yearWidth, h);
    const int labelYLeft = boxLeft + yearWidth;
    placeTwips(m_labelY, labelYLeft, labelTop, unitWidth, h);
    const int monthLeft = labelYLeft + unitWidth;
    placeTwips(m_textMonth, monthLeft, 0, monthWidth, h);
    const int labelMLeft = monthLeft + monthWidth;
    placeTwips(m_labelM, labelMLeft, labelTop, unitWidth, h);
    const int dayLeft = labelMLeft + unitWidth;
    placeTwips(m_textDay, dayLeft, 0, dayWidth, h);
    const int labelDLeft = dayLeft + dayWidth;
    placeTwips(m_labelD, labelDLeft, labelTop, unitWidth, h);
}

void DateTextBox::raiseMouse(QEvent::Type type, const QMouseEvent *event)
{
    short button = 0;
    // A move has no button that caused it, so the buttons held down are reported; press and
    // release report the one that changed.
    if (type == QEvent::MouseMove)
        button = mouseButtonBits(event->buttons());
    else
        button = mouseButtonBits(event->button());
    // The signals take references, so the values must be local variables. What a receiver writes
    // into them is dropped when this method returns.
    short shift = modifierBits(event->modifiers());
    // Coordinates in twips of the element under the mouse, as the original passed them on.
    float x = float(event->position().x() * TwipsPerPixel);
    float y = float(event->position().y() * TwipsPerPixel);
    switch (type) {
    case QEvent::MouseButtonPress:
        emit MouseDown(button, shift, x, y);
        break;
    case QEvent::MouseMove:
        emit MouseMove(button, shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        emit MouseUp(button, shift, x, y);
        break;
    default:
        break;
    }
}

// The base class is not called, so the event stays accepted: it does not go on to the parent, and
// the matching release arrives here. The button is remembered for mouseReleaseEvent to recognise a
// click.
void DateTextBox::mousePressEvent(QMouseEvent *event)
{
    m_surfacePressed = event->button();
    m_surfaceAfterDoubleClick = false;
    raiseMouse(QEvent::MouseButtonPress, event);
}

void DateTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    raiseMouse(QEvent::MouseButtonRelease, event);
    // A click needs the same button pressed and released, with the pointer still inside the
    // surface. Dragging out before letting go gives MouseUp without Click.
    const bool click = m_surfacePressed == event->button() && !m_surfaceAfterDoubleClick &&
                       rect().contains(event->position().toPoint());
    // Cleared before Click goes out, so a handler that starts something new finds no press left
    // over.
    m_surfacePressed = Qt::NoButton;
    m_surfaceAfterDoubleClick = false;
    if (click)
        emit Click();
}

// Qt sends this event in place of the second press. The host therefore sees MouseDown, MouseUp,
// Click, DblClick, MouseUp; the flag keeps the last release from adding a second Click.
void DateTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_surfacePressed = event->button();
    m_surfaceAfterDoubleClick = true;
    emit DblClick();
}

void DateTextBox::mouseMoveEvent(QMouseEvent *event)
{
    raiseMouse(QEvent::MouseMove, event);
}

// Gives nullptr when the focus is elsewhere or the application has none, which makes the intercept
// methods let the event through.
DateBox *DateTextBox::focusedBox() const
{
    QWidget *focus = QApplication::focusWidget();
    for (DateBox *box : m_boxes) {
        if (box == focus)
            return box;
    }
    return nullptr;
}

bool DateTextBox::isOwnBox(const QWidget *widget) const
{
    return widget == m_textYear || widget == m_textMonth || widget == m_textDay;
}

bool DateTextBox::eventFilter(QObject *watched, QEvent *event)
{
    // Qt moves the focus before any widget sees a click, so clicks are looked at where they
    // reach the window. A mnemonic arrives as a shortcut event; Qt then clicks a button without
    // moving the focus, where the original moved it there and ran the check first.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWindowType())
            return interceptMouseFocus(static_cast<QWindow *>(watched),
                                       static_cast<QMouseEvent *>(event), Qt::ClickFocus);
        // The same click passes the filter again on its way to a widget. It is let through there,
        // so the check runs once per click.
        return false;
    case QEvent::Wheel:
        if (watched->isWindowType()) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            const QMouseEvent asMouse(QEvent::MouseButtonPress, wheel->position(),
                                      wheel->globalPosition(), Qt::NoButton, Qt::NoButton,
                                      wheel->modifiers());
            return interceptMouseFocus(static_cast<QWindow *>(watched), &asMouse, Qt::WheelFocus);
        }
        return false;
    case QEvent::Shortcut:
        if (watched->isWidgetType())
            return interceptShortcutFocus(static_cast<QWidget *>(watched));
        return false;
    default:
        return false;
    }
}

// Finds out which widget the event would focus and returns true, which swallows the event, when
// the box may not be left. The widget under the pointer then never gets the click either.
bool DateTextBox::interceptMouseFocus(QWindow *window, const QMouseEvent *event,
                                      Qt::FocusPolicy policy)
{
    DateBox *box = focusedBox();
    if (!box)
        return false;
    QWidget *top = box->window();
    // A click in another window moves the focus by activation, which runs no check.
    if (top->windowHandle() != window)
        return false;
    const QPoint pos = event->position().toPoint();
    // childAt() gives null when the point lies on the bare window, which then counts as the widget
    // under the pointer.
    QWidget *under = top->childAt(pos);
    if (!under)
        under = top;
    QWidget *target = clickFocusTarget(under, under->mapFrom(top, pos), policy);
    return !allowFocusLeave(box, target);
}

// A label passes its mnemonic to its buddy, so the buddy is the target. A receiver that takes no
// focus gives no target, and its shortcut works without a check.
bool DateTextBox::interceptShortcutFocus(QWidget *receiver)
{
    DateBox *box = focusedBox();
    if (!box)
        return false;
    QWidget *target = nullptr;
    if (auto *label = qobject_cast<QLabel *>(receiver))
        target = label->buddy();
    else if (receiver->focusPolicy() != Qt::NoFocus)
        target = receiver;
    target = deepestFocusProxy(target);
    if (!target || !target->isEnabled() || target->window() != box->window())
        return false;
    return !allowFocusLeave(box, target);
}

// The single gate for leaving a box. A target outside the control may opt out through its
// CausesValidation property, but moves between the control's own boxes are checked in every case.
bool DateTextBox::allowFocusLeave(DateBox *from, QWidget *target)
{
    target = deepestFocusProxy(target);
    if (!target || target == from)
        return true;
    // While a check's message is open nothing moves, and nothing is checked twice.
    if (m_checking)
        return false;
    const bool ownBox = isOwnBox(target);
    if (!ownBox && !takesPartInValidation(target))
        return true;

    // The box being left is checked first, and its message suppresses the second check below, so
    // at most one message appears per attempt.
    DateRules::Failure failure;
    if (from == m_textYear)
        failure = DateRules::checkYear(m_textYear->text(), m_yearMode);
    else if (from == m_textMonth)
        failure = DateRules::checkMonth(m_textMonth->text());
    else
        failure = DateRules::checkDay(m_textDay->text(), m_textMonth->text(), m_textYear->text());
    if (failure.failed()) {
        showCheckMessage(failure);
        return false;
    }
    // Leaving the control from the year or month box: the day may have become impossible
    // (31 after the month turned to 4, 29 after the year left a leap year). The host would
    // roll such a day into the next month, so the day box is checked too.
    if (!ownBox && from != m_textDay) {
        const DateRules::Failure day =
            DateRules::checkDay(m_textDay->text(), m_textMonth->text(), m_textYear->text());
        // Example: 2023 in the year box, day 29, month changed to 2. The month passes by itself,
        // but February 2023 ends at 28, so leaving the control is refused here. A blank day or
        // month passes checkDay and brings no second message.
        if (day.failed()) {
            // The focus moves before the message opens, so the day box is where the user lands
            // once it closes. Returning false then keeps the caller from going on to the target.
            m_textDay->setFocus(Qt::OtherFocusReason);
            showCheckMessage(day);
            return false;
        }
    }
    return true;
}

// Runs a nested event loop, in which the host may destroy this control. Callers must therefore not
// touch members after it returns; allowFocusLeave returns false straight away.
void DateTextBox::showCheckMessage(const DateRules::Failure &failure)
{
    // Set before exec(), because the application filter keeps receiving events while the message
    // is open.
    m_checking = true;
    QPointer<DateTextBox> self(this);
    // The message box belongs to the host window and may be destroyed along with it. The QPointer
    // is then null, and deleting null does nothing.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, failure.title, failure.text,
                                                QMessageBox::Ok, window());
    box->exec();
    delete box.data();
    // Past this point members are used, which is only possible if the control outlived the
    // message.
    if (!self)
        return;
    m_checking = false;
    // The host window gets its activation back, and with it the focus in the box.
    window()->activateWindow();
}

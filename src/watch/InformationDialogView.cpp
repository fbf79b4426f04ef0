/*
 * Shows a line of text in a pop-up that sizes itself and hides on a timer. The constructor reads
 * the theme and builds the layout; show() then measures the text, resizes the dialog and starts
 * the display timer, whose expiry leads to hide(). Without animations the visibility is switched
 * directly; with them a state machine, made at the first animated show, does the showing and
 * hiding through its two timers.
 */
#include "InformationDialogView.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ShowHideMachine.h"
#include "TextArea.h"
#include "ThemeHandler.h"

#include <QFontMetricsF>
#include <QGraphicsAnchorLayout>
#include <QTimer>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

InformationDialogView::InformationDialogView(QGraphicsObject* parent)
    : View(QStringLiteral("RUDA_WINDOW_INFORMATION_DIALOG"), parent)
    , _themeFile(ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("informationdialog.properties")))
    , _displayTimer(new QTimer(this))
{
    _displayTimer->setSingleShot(true);
    connect(_displayTimer, &QTimer::timeout, this, &InformationDialogView::hideTimerTimeout);
    setVisible(false);
    createLayout();
}

InformationDialogView::~InformationDialogView()
{
    // The font metrics are no QObject and have no parent to delete them, unlike the timer; the
    // layout belongs to the widget.
    delete _fontMetrics;
}

void InformationDialogView::createLayout()
{
    _layout = new QGraphicsAnchorLayout();
    setLayout(_layout);
    _textArea = new TextArea(this);
    // Comes last because it uses both the layout and the text area.
    initLayout();
}

void InformationDialogView::initLayout()
{
    initLayoutDefaults();
    const QString top = stringOf(_themeFile, "top-gradient-data", "");
    if (!top.isEmpty())
        setTopGradientData(top);
    const QString background = stringOf(_themeFile, "background-gradient-data", "");
    if (!background.isEmpty())
        setBackgroundGradientData(background);
    setDropShadowEffectParams(stringOf(_themeFile, "drop-shadow-effect-data", ""));

    const QSize themeScreen = ScreenGeometryUtils::getThemeScreenSize();
    // The theme's size, or the whole theme screen without one, holds until the first show() fits
    // the dialog to its text.
    _width = _themeFile->getInt("width", themeScreen.width());
    _height = _themeFile->getInt("height", themeScreen.height());
    _hiddenX = _themeFile->getInt("x", 11);
    _hiddenY = _themeFile->getInt("y", 11);
    const int marginLeft = _themeFile->getInt("margin-left", 30);
    const int marginTop = _themeFile->getInt("margin-top", 0);
    const int marginRight = _themeFile->getInt("margin-right", 30);
    const int marginBottom = _themeFile->getInt("margin-bottom", 0);
    const int firstTextMargin = _themeFile->getInt("text-margin", 2);
    const QFont font = ScreenGeometryUtils::getFont(stringOf(_themeFile, "info-text-font", "Arial, 30, 1, 0;"), true);
    const QColor colour =
        ScreenGeometryUtils::createColorFromRGBHex(stringOf(_themeFile, "info-text-font-color", "FFFFFF"), Qt::black);
    // The same key with another default: without it, the text area is 2 narrower than the dialog,
    // while show() adds 4 to the measured text.
    _textMargin = _themeFile->getInt("text-margin", 4);

    setGeometry(_hiddenX, _hiddenY, _width, _height);
    _layout->setContentsMargins(marginLeft, marginTop, marginRight, marginBottom);
    _layout->setSpacing(0);
    _layout->setPreferredSize(_width, _height);
    _layout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _textArea->setFont(font, colour);
    _textArea->setTextWidth(_width - firstTextMargin);
    // Frees the metrics of an earlier run, so that this method can be repeated; on the first run
    // the pointer is null.
    delete _fontMetrics;
    _fontMetrics = new QFontMetricsF(font);
    _layout->addAnchors(_textArea, _layout, Qt::Horizontal | Qt::Vertical);
    _layout->invalidate();
    _layout->activate();
    _laidOut = true;
}

QString InformationDialogView::getText() const
{
    return _textArea->getText();
}

void InformationDialogView::show(QString text, int milliseconds)
{
    _textArea->setText(text);
    qreal left = 0, top = 0, right = 0, bottom = 0;
    _layout->getContentsMargins(&left, &top, &right, &bottom);
    // Text 100 wide with a text margin of 4 and side margins of 30 gives 4 + 100 + 30 + 30 = 164.
    // Fractions are cut off. The height is that of one line plus the top and bottom margins.
    _width = static_cast<int>(_textMargin + _fontMetrics->horizontalAdvance(text) + left + right);
    _height = static_cast<int>(_fontMetrics->height() + top + bottom);
    resize(_width, _height);
    // Lays out at once instead of waiting for the posted layout event, so the text area has its
    // new place before the repaint.
    _layout->activate();
    _textArea->update();
    update();
    if (!isVisible())
        setVisible(true);

    _displayTimer->stop();
    _displayTimer->start(milliseconds > 0 ? milliseconds : 5000);

    if (!_animations) {
        setVisible(true);
        emit signal_visibilityChanged();
        return;
    }
    // Starts from transparent, so that the state machine can fade the dialog in.
    setProperty("opacity", 0.0);
    // Built once and kept. Position values are taken at that moment, so a later move of the dialog
    // does not reach the machine.
    if (!_stateMachine)
        buildStateMachine();
    _showTimer->start();
}

void InformationDialogView::buildStateMachine()
{
    // An entry holds the property, its shown value, its hidden value and the easing curve. x and y
    // start and end at the same place unless the dialog was moved after initLayout(); then it also
    // slides.
    const ShowHideMachine made =
        ShowHideMachine::build(this, 750,
                               {{"x", x(), _hiddenX, QEasingCurve::InOutQuad},
                                {"y", y(), _hiddenY, QEasingCurve::InOutBack},
                                {"opacity", 1.0, 0.0, QEasingCurve::InOutBack}});
    _stateMachine = made.machine;
    _shownState = made.shown;
    _showTimer = made.showTimer;
    _hideTimer = made.hideTimer;
}

void InformationDialogView::hide()
{
    // An early hide must stop the display timer, or its expiry would hide the dialog a second
    // time.
    if (_displayTimer->isActive())
        _displayTimer->stop();
    // This path emits no signal; on a timed hide, hideTimerTimeout() emits it.
    if (!_animations) {
        setVisible(false);
        return;
    }
    // The hide timer exists only once an animated show() has built the machine.
    if (_stateMachine)
        _hideTimer->start();
    emit signal_visibilityChanged();
}

void InformationDialogView::hideTimerTimeout()
{
    _displayTimer->stop();
    hide();
    emit signal_visibilityChanged();
}

void InformationDialogView::hideStatePolished()
{
    // The faded-out dialog stays in the scene, transparent.
    emit signal_visibilityChanged();
}

void InformationDialogView::opacityAnimationFinished()
{
    emit signal_visibilityChanged();
}

void InformationDialogView::enableAnimations(bool on)
{
    _animations = on;
    // The dialog stays transparent until the next show() fades it in.
    if (on)
        setProperty("opacity", 0.0);
}

void InformationDialogView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // With animations on, background and outline are left out and the text stands alone over the
    // picture.
    if (_animations)
        return;
    paintDefaultBackground(painter);
    paintDefaultOutline(painter);
}

void InformationDialogView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    View::resizeEvent(event);
    if (_layout) {
        // The layout's size policy is Fixed, so its preferred size has to follow the dialog's new
        // size.
        _layout->setPreferredSize(size());
        _layout->activate();
    }
}

#include "VolumeBarView.h"

#include "Action.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "ShowHideMachine.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"
#include "VolumeIconButton.h"

#include <QGraphicsAnchorLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

QString themePath()
{
    return VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
}

} // namespace

VolumeBarView::VolumeBarView(QGraphicsObject* parent)
    : View(QStringLiteral("RUDA_WINDOW_VOLUMEBAR"), parent)
    , _updateTimer(new QTimer(this))
    , _themeFile(ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("volumebar.properties")))
    , _iconIds({QStringLiteral("icon_mute"), QStringLiteral("icon_vol_0"), QStringLiteral("icon_vol_1"),
                QStringLiteral("icon_vol_2"), QStringLiteral("icon_vol_3")})
{
    setVisible(false);
    // Runs only while a change waits, so an idle bar wakes nobody.
    _updateTimer->setInterval(500);
    _updateTimer->setSingleShot(true);
    connect(_updateTimer, &QTimer::timeout, this, &VolumeBarView::updateVolume);
    createLayout();
}

VolumeBarView::~VolumeBarView()
{
    _updateTimer->stop();
    // The proxy owns the slider.
}

void VolumeBarView::createLayout()
{
    const QString svgFile = themePath() + QStringLiteral("icons/icons.svg");
    _mainLayout = new QGraphicsLinearLayout(Qt::Vertical);
    setLayout(_mainLayout);
    _topArea = new QGraphicsAnchorLayout(_mainLayout);
    _middleArea = new QGraphicsAnchorLayout(_mainLayout);
    _bottomArea = new QGraphicsAnchorLayout(_mainLayout);

    _textHolder = new QGraphicsWidget(this);
    _topGradientHolder = new QGraphicsWidget(this);
    _percentageText = new QGraphicsTextItem(_textHolder);

    _slider = new QSlider();
    _slider->setObjectName(QStringLiteral("VolumeBarView-VolumeSlider"));
    _slider->setFocusPolicy(Qt::NoFocus);
    _sliderProxy = new QGraphicsProxyWidget(this);
    _sliderProxy->setWidget(_slider);
    _slider->setVisible(true);

    _handleHolder = new QGraphicsWidget(this);
    _handle = new QGraphicsSvgItem(svgFile, _handleHolder);
    _handle->setElementId(QStringLiteral("slider_handle"));
    _handle->setVisible(true);

    const QGraphicsItem::CacheMode cache = ScreenGeometryUtils::getItemsCacheMode();
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{_textHolder, _topGradientHolder, _percentageText,
                                                                     _sliderProxy, _handleHolder, _handle})
        item->setCacheMode(cache);

    _separator = new Separator(true, QColor(100, 100, 100, 255), Qt::SolidLine, 2, this);
    _muteButton = new VolumeIconButton(&_iconIds, QStringLiteral("icons/icons.svg"), this);

    connect(_muteButton, &VolumeIconButton::clicked, this, &VolumeBarView::muteVolumeButtonClicked);
    connect(_slider, &QSlider::valueChanged, this, &VolumeBarView::volumeSliderValueChanged);
}

void VolumeBarView::initLayout()
{
    initLayoutDefaults();
    const QString top = stringOf(_themeFile, "top-gradient-data", "");
    if (!top.isEmpty())
        setTopGradientData(top);
    const QString background = stringOf(_themeFile, "background-gradient-data", "");
    if (!background.isEmpty())
        setBackgroundGradientData(background);
    setDropShadowEffectParams(stringOf(_themeFile, "drop-shadow-effect-data", ""));

    const int width = _themeFile->getInt("width", 64);
    const int height = _themeFile->getInt("height", 363);
    const int topHeight = _themeFile->getInt("top-area-height", 26);
    const int middleHeight = _themeFile->getInt("middle-area-height", 273);
    const int handleSize = _themeFile->getInt("volume-slider-handle-size", 30);
    const int separatorHeight = _themeFile->getInt("bottom-separator-height", 4);
    const int separatorWidth = _themeFile->getInt("bottom-separator-width", 4);
    const int bottomHeight = _themeFile->getInt("bottom-area_height", 64);

    setGeometry(_popUpX, _popUpY, width, height);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->setGeometry(geometry());
    _mainLayout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _mainLayout->setSpacing(0);

    _topArea->setPreferredSize(width, topHeight);
    _topArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _topGradientHolder->setPreferredHeight(getTopGradientHeight());
    _topGradientHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _textHolder->setPreferredSize(_topArea->preferredSize());
    _textHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _topArea->addAnchors(_topGradientHolder, _topArea, Qt::Horizontal | Qt::Vertical);
    _topArea->addAnchors(_textHolder, _topArea, Qt::Horizontal | Qt::Vertical);

    _percentageText->setPlainText(QStringLiteral("100%"));
    _percentageText->setFont(QFont(QStringLiteral("Arial"), 10));
    _percentageText->setDefaultTextColor(QColor(200, 200, 200, 255));
    _percentageText->setVisible(true);

    _middleArea->setPreferredSize(width, middleHeight);
    _middleArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _middleArea->setContentsMargins(_themeFile->getInt("middle-area-left-margin", 17),
                                    _themeFile->getInt("middle-area-top-margin", 15),
                                    _themeFile->getInt("middle-area-right-margin", 17),
                                    _themeFile->getInt("middle-area-bottom-margin", 15));
    _middleArea->addAnchors(_sliderProxy, _middleArea, Qt::Horizontal | Qt::Vertical);

    const QRectF handleBounds = _handle->boundingRect();
    if (handleBounds.width() > 0)
        _handle->setScale(handleSize / handleBounds.width());
    _handleHolder->setPreferredSize(handleSize, handleSize);
    _handleHolder->resize(handleSize, handleSize);
    _handleHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _slider->setRange(0, 100);
    _slider->setPageStep(5);
    _slider->setSingleStep(5);
    _sliderProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    _separator->setPreferredHeight(separatorHeight);
    _separator->setPreferredWidth(separatorWidth);
    _separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _bottomArea->setPreferredSize(width, bottomHeight);
    _bottomArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _bottomArea->setContentsMargins(_themeFile->getInt("bottom-area-left-margin", 17),
                                    _themeFile->getInt("bottom-area-top-margin", 15),
                                    _themeFile->getInt("bottom-area-right-margin", 17),
                                    _themeFile->getInt("bottom-area-bottom-margin", 15));
    _bottomArea->addAnchors(_muteButton, _bottomArea, Qt::Horizontal | Qt::Vertical);

    _mainLayout->addItem(_topArea);
    _mainLayout->addItem(_middleArea);
    _mainLayout->addItem(_separator);
    _mainLayout->setAlignment(_separator, Qt::AlignHCenter);
    _mainLayout->addItem(_bottomArea);
    _mainLayout->activate();
    _laidOut = true;
    refreshText();
    placeHandle();
    refreshIcon();
}

void VolumeBarView::setTapAndHoldPos(QPoint point)
{
    _tapAndHoldPos = point;
    if (_laidOut)
        setPopUpPos();
}

void VolumeBarView::setPopUpPos()
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    const QSizeF own = size();
    double left = 0;
    double top = 0;
    if (!_tapAndHoldPos.isNull()) {
        left = _tapAndHoldPos.x() - own.width() / 2;
        top = _tapAndHoldPos.y() - own.height() / 2;
    } else {
        left = screen.width() / 2 - own.width() / 2;
        top = screen.height() / 2 - own.height() / 2;
    }
    int x = std::max(0, static_cast<int>(left));
    if (x + own.width() > screen.width())
        x = static_cast<int>(screen.width() - own.width());
    int y = std::max(0, static_cast<int>(top));
    if (y + own.height() > screen.height())
        y = static_cast<int>(screen.height() - own.height());
    _popUpX = x;
    _popUpY = y;
    setGeometry(x, y, own.width(), own.height());
}

void VolumeBarView::volumeSliderValueChanged(int value)
{
    setVolume(value, false);
}

void VolumeBarView::setVolume(int value, bool moveSlider)
{
    _currentVolume = value;
    if (_currentVolume != _appliedVolume && !_updateTimer->isActive())
        _updateTimer->start();
    if (!_laidOut)
        return;
    refreshText();
    placeHandle();
    refreshIcon();
    update();
    if (moveSlider)
        _slider->setValue(_currentVolume);
}

void VolumeBarView::initVolume(int value)
{
    _currentVolume = value;
    _appliedVolume = value;
    refreshText();
    _slider->setValue(value);
    placeHandle();
}

void VolumeBarView::volumeUp()
{
    _slider->setValue(std::min(_slider->value() + _slider->singleStep(), _slider->maximum()));
}

void VolumeBarView::volumeDown()
{
    _slider->setValue(std::max(_slider->value() - _slider->singleStep(), _slider->minimum()));
}

void VolumeBarView::updateVolume()
{
    if (_currentVolume == _appliedVolume)
        return;
    _appliedVolume = _currentVolume;
    emit signal_volumeChanged(_appliedVolume);
    // Turning the volume while muted also asks to hear it.
    if (_muted) {
        _muted = false;
        emit signal_mute(false);
    }
}

void VolumeBarView::refreshText()
{
    _percentageText->setPlainText(QString::number(_appliedVolume) + QLatin1Char('%'));
    const QRectF area = _textHolder->contentsRect();
    const QRectF text = _percentageText->boundingRect();
    const int dx = text.width() < area.width() ? static_cast<int>((area.width() - text.width()) / 2) : 0;
    const int dy = text.height() < area.height() ? static_cast<int>((area.height() - text.height()) / 2) : 0;
    _percentageText->setPos(area.left() + dx, area.top() + dy);
}

QString VolumeBarView::getPercentageText() const
{
    return _percentageText->toPlainText();
}

void VolumeBarView::placeHandle()
{
    const QRectF slider = _sliderProxy->geometry();
    const double top = slider.top();
    const double bottom = slider.bottom() + 1 - _handleHolder->size().height();
    const double y = bottom - (bottom - top) * _currentVolume / 100.0;
    const double x = slider.center().x() - _handleHolder->size().width() / 2;
    _handleHolder->setPos(x, y);
}

int VolumeBarView::iconIndexFor(int appliedVolume, bool muted)
{
    if (muted)
        return 0;
    const float level = std::floor(static_cast<float>(appliedVolume) * 4.0f / 100.5f + 1.0f);
    return std::clamp(static_cast<int>(level), 1, 4);
}

void VolumeBarView::refreshIcon()
{
    _muteButton->setIconAt(iconIndexFor(_appliedVolume, _muted));
}

void VolumeBarView::setMuteVolume(bool muted)
{
    _muted = muted;
    refreshIcon();
    update();
}

void VolumeBarView::muteVolumeButtonClicked(bool)
{
    _muted = !_muted;
    emit signal_mute(_muted);
    refreshIcon();
    update();
}

bool VolumeBarView::event(QEvent* e)
{
    if (e->type() == QEvent::Wheel || e->type() == QEvent::GraphicsSceneWheel) {
        const int delta = e->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(e)->angleDelta().y()
                                                      : static_cast<QGraphicsSceneWheelEvent*>(e)->delta();
        emit signal_handleAction(new Action(this, delta > 0 ? Action::VOLUME_UP : Action::VOLUME_DOWN));
        return true;
    }
    return View::event(e);
}

void VolumeBarView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    _currentVolume = _appliedVolume;
    refreshText();
    _slider->setValue(_currentVolume);
    placeHandle();
    setPopUpPos();
    View::resizeEvent(event);
}

void VolumeBarView::buildStateMachine()
{
    const ShowHideMachine made = ShowHideMachine::build(this, 100, {{"opacity", 1.0, 0.0, QEasingCurve::Linear}});
    _stateMachine = made.machine;
    _shownState = made.shown;
    _showTimer = made.showTimer;
    _hideTimer = made.hideTimer;
}

void VolumeBarView::show()
{
    if (!_animations) {
        setVisible(true);
        return;
    }
    if (!_stateMachine) {
        buildStateMachine();
        if (!_laidOut)
            initLayout();
        _currentVolume = _appliedVolume;
        refreshText();
        _slider->setValue(_currentVolume);
        placeHandle();
    }
    _showTimer->start();
}

void VolumeBarView::hide()
{
    if (!_animations) {
        setVisible(false);
        return;
    }
    if (_stateMachine)
        _hideTimer->start();
}

void VolumeBarView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

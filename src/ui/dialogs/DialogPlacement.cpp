/*
 * Moves dialogs into place through one event filter on the application, which sees the Show event
 * of each dialog without the dialogs knowing of it. The filter picks the owner window and its
 * screen, placed() computes the rectangle, and the event is passed on in every case.
 */
#include "ui/dialogs/DialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>

namespace {

class PlaceOnShow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
        // Without a visible owner there is nothing to centre on, so the dialog stays where it is.
        if (!owner || owner == dialog || !owner->isVisible())
            return false;
        QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        const QRect frame = dialog->frameGeometry();
        const QRect target = DialogPlacement::placed(owner->frameGeometry(), frame.size(), screen->availableGeometry());
        // The frame's corner is placed; move() takes the corner of the frame as well.
        if (target.topLeft() != frame.topLeft())
            dialog->move(target.topLeft());
        return false;
    }
};

} // namespace

namespace DialogPlacement {

void installForApplication()
{
    static PlaceOnShow* filter = nullptr;
    // Repeated calls add no second filter; a call before the application object exists does
    // nothing and can be repeated later.
    if (!filter && qApp) {
        filter = new PlaceOnShow(qApp);
        qApp->installEventFilter(filter);
    }
}

QRect placed(const QRect& owner, const QSize& dialog, const QRect& screen)
{
    QRect r(QPoint(0, 0), dialog);
    r.moveCenter(owner.center());
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    // Left and top come last so that they win: a frame 2000 wide on a screen 1920 wide is first
    // moved to -80 by its right edge, then to 0.
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

} // namespace DialogPlacement

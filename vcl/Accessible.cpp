/*
 * Chooses an adapter by the widget's run-time type and hands it to Qt. The adapters keep only a
 * pointer to their widget and read its state on each query, so nothing has to be kept in step;
 * what they do not override falls through to QAccessibleWidget. Both take the show-menu action
 * themselves and drive the widget with it, passing other actions to the base class.
 */
#include "Accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "ComboBox.h"
#include "Controls.h"

namespace {

class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit ImageAccessible(TImage* image)
        : QAccessibleWidget(image, QAccessible::Graphic), image_(image) {}

    // The image interface is a second base at its own address, so the cast must come before the
    // conversion to void*; plain `this` would point the caller at the wrong base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return image_->accessibleDescription(); }
    QSize imageSize() const override {
        TPicture& picture = *image_->Picture();
        // Empty() is tested before the bitmap is used. QSize() is the invalid size, -1 by -1, not
        // 0 by 0.
        return picture.Empty() ? QSize() : picture.Bitmap()->Image().size();
    }
    // The picture is drawn from the control's top-left corner.
    QPoint imagePosition() const override { return image_->mapToGlobal(QPoint(0, 0)); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction()) return QAccessibleWidget::doAction(action);
        // sendEvent returns only after delivery, so the event can live on the stack.
        // TImage::keyPressEvent turns it into a context menu event.
        QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        QCoreApplication::sendEvent(image_, &menuKey);
    }

private:
    TImage* image_;
};

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(TComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox), box_(box) {}

    QString text(QAccessible::Text text) const override {
        switch (text) {
            case QAccessible::Name:
                return box_->accessibleName().isEmpty() ? Value() : box_->accessibleName();
            case QAccessible::Value:
                return Value();
            default:
                return QAccessibleWidget::text(text);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = box_->isEditable();
        state.expandable = true;
        // view() creates the list if there is none yet, so this query may build it before it is
        // first shown.
        state.expanded = box_->view()->isVisible();
        return state;
    }

    // The drop-down list is the only child; the text field is the box itself.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box_->view()) : nullptr;
    }
    // The inverse of child(): compares the underlying objects, not interface pointers, and gives
    // -1 for null or a foreign child.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box_->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction()) return QAccessibleWidget::doAction(action);
        if (box_->view()->isVisible()) {
            box_->hidePopup();
        } else {
            box_->showPopup();
        }
    }

private:
    // lineEdit() is null for a box that is not editable, hence the test first.
    QString Value() const { return box_->isEditable() ? box_->lineEdit()->text() : box_->currentText(); }

    TComboBox* box_;
};

}  // namespace

QAccessibleInterface* AccessibleFactory(const QString& /*className*/, QObject* object) {
    // Neither class has a meta-object of its own: the class name is Qt's.
    if (auto* const image = dynamic_cast<TImage*>(object)) return new ImageAccessible(image);
    if (auto* const box = dynamic_cast<TComboBox*>(object)) return new ComboBoxAccessible(box);
    // Null lets Qt go on to its other factories.
    return nullptr;
}

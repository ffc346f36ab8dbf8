#include "Accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

#include "ComboBox.h"
#include "Controls.h"

namespace {

class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit ImageAccessible(TImage* image)
        : QAccessibleWidget(image, QAccessible::Graphic), image_(image) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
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

class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ComboBoxAccessible(TComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox), box_(box) {
        // The list's selection follows the box's, so that the item chosen is
        // the one marked selected; only once the list exists (a screen reader
        // asked for it, or it was shown), which the box builds when first
        // shown, not before.
        QObject::connect(box_, &QComboBox::currentIndexChanged, box_, [this] {
            if (listMade_) SelectCurrent();
        });
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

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
        state.expanded = listMade_ && box_->view()->isVisible();
        return state;
    }

    // The value: the number of the item chosen (the sizes are numbers), none
    // while no item is.
    QVariant currentValue() const override {
        bool number = false;
        const int value = box_->currentText().toInt(&number);
        return box_->currentIndex() >= 0 && number ? QVariant(value) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        const int index = box_->findText(value.toString());
        if (index >= 0 && index != box_->currentIndex()) {
            box_->setCurrentIndex(index);
            emit box_->activated(index);  // as a choice from the list
        }
    }
    QVariant maximumValue() const override { return ItemNumber(box_->count() - 1); }
    QVariant minimumValue() const override { return ItemNumber(0); }
    QVariant minimumStepSize() const override { return 1; }

    // The drop-down list, then the text field (where a screen reader finds
    // the text, its caret and its selection).
    int childCount() const override { return box_->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(List());
        if (index == 1 && box_->isEditable())
            return QAccessible::queryAccessibleInterface(box_->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        if (listMade_ && child->object() == box_->view()) return 0;
        if (box_->isEditable() && child->object() == box_->lineEdit()) return 1;
        return -1;
    }

    QStringList actionNames() const override {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction()) return QAccessibleWidget::doAction(action);
        if (List()->isVisible()) {
            box_->hidePopup();
        } else {
            box_->showPopup();
        }
    }

private:
    QString Value() const {
        return box_->isEditable() ? box_->lineEdit()->text() : box_->currentText();
    }
    QVariant ItemNumber(int index) const {
        bool number = false;
        const int value = box_->itemText(index).toInt(&number);
        return number ? QVariant(value) : QVariant();
    }
    // The list, made when first asked for, its selection the box's item.
    QAbstractItemView* List() const {
        if (!listMade_) {
            listMade_ = true;
            SelectCurrent();
        }
        return box_->view();
    }
    void SelectCurrent() const {
        QAbstractItemView* const list = box_->view();
        const QModelIndex current =
            box_->model()->index(box_->currentIndex(), box_->modelColumn(), box_->rootModelIndex());
        // Selected, not made the list's current item: a hidden list's current
        // item would be reported as having the focus. (From Qt 6.5 the box
        // itself makes its item the list's current one; the popup makes it
        // current again when it opens.)
        QItemSelectionModel* const selection = list->selectionModel();
        if (current.isValid()) {
            selection->select(current, QItemSelectionModel::ClearAndSelect);
        } else {
            selection->clearSelection();
        }
        if (!list->isVisible()) selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }

    TComboBox* box_;
    mutable bool listMade_ = false;
};

}  // namespace

QAccessibleInterface* AccessibleFactory(const QString& /*className*/, QObject* object) {
    // Neither class has a meta-object of its own: the class name is Qt's.
    if (auto* const image = dynamic_cast<TImage*>(object)) return new ImageAccessible(image);
    if (auto* const box = dynamic_cast<TComboBox*>(object)) return new ComboBoxAccessible(box);
    // Null lets Qt go on to its other factories.
    return nullptr;
}

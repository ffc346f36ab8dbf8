// The least a Qt Widgets program does before its window is first seen: one
// window with one line edit. Marks the moment by writing ~/temp/test.bmp, as
// qrbmp does with its first picture, so that both are timed the same way.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit("bare"));
    window.show();
    QFile marker(qEnvironmentVariable("HOME") + "/temp/test.bmp");
    if (!marker.open(QIODevice::WriteOnly)) return 1;
    marker.write("BM");
    marker.close();
    return QApplication::exec();
}

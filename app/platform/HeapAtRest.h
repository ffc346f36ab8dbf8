// How the heap holds the pictures' memory, while a user works and at rest.
//
// Pictures take blocks of up to 9.4 MB that are freed and taken again at every
// generation. By default the C library maps such blocks afresh and hands them
// back at once, so that a user stepping between sizes pays thousands of page
// faults per picture. Kept in the heap, they are reused instead; and once no
// picture has come for a second, the heap gives back to the system the memory
// it holds unused, so that the program at rest holds its pictures and little
// more.
//
// Windows (HeapAtRestWindows.cpp): the C run time's heap keeps freed blocks
// for reuse by itself, and has no thresholds to set; after the second of
// rest, _heapmin gives back to the system what it holds unused.
#pragma once

#include <QObject>
#include <QTimer>

class THeapAtRest : public QObject {
public:
    // Sets the C library's thresholds for the whole process; `Owner` owns the
    // result.
    explicit THeapAtRest(QObject* Owner);

    // A picture was made: the second of rest starts again.
    void PictureMade();

private:
    QTimer rest_;
};

#pragma once

#include <QApplication>

// The application object. Every event passes through notify(), so an
// exception that an event handler let escape is caught here, written to the
// crash log with what was being delivered, and said in one sentence, instead
// of ending the program mid-sentence.
class TarveloApplication : public QApplication {
    Q_OBJECT
public:
    TarveloApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

#pragma once
// The information queries page: resident and room searches with their counts.
#include <QObject>

class MainWindow;

class QueriesPage : public QObject {
    Q_OBJECT
public:
    explicit QueriesPage(MainWindow &window);

private:
    MainWindow &m_window;
};

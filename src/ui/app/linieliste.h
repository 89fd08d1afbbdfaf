#pragma once

#include <QListView>

// A list of lines of one height. QListView lays out every line again after any change of
// data, and measures every line of a changed range, which costs milliseconds per change with
// a hundred thousand lines; here lines keep their place and size, so what changed is only
// repainted.
class CLinieListe : public QListView
{
public:
    explicit CLinieListe(QWidget* parent = nullptr) : QListView(parent) { setUniformItemSizes(true); }

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override
    {
        if (topLeft == bottomRight)
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        else
            viewport()->update();
    }
};

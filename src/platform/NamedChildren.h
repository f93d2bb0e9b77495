#pragma once
// The objects of type T under a root by their names, each the one root->findChild<T *>(name) finds, in one walk
// of the tree instead of one whole search a name.
#include <QHash>
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

template <typename T>
class NamedChildren {
public:
    explicit NamedChildren(const QObject *root) { walk(root); }
    T *operator()(const char *name) const { return m_found.value(QLatin1String(name)).object; }

private:
    // findChild takes a direct child before any deeper object and an earlier child's branch before a later
    // one's: a place is ranked by its steps from the root, each step (not the last, index).
    struct Found {
        T *object = nullptr;
        std::vector<std::pair<bool, int>> rank;
    };
    void walk(const QObject *parent)
    {
        const QObjectList &children = parent->children();
        for (int i = 0; i < int(children.size()); ++i) {
            QObject *c = children[i];
            m_path.push_back({false, i});
            if (!c->objectName().isEmpty())
                if (T *t = qobject_cast<T *>(c)) {
                    Found &f = m_found[c->objectName()];
                    if (!f.object || m_path < f.rank) {
                        f.object = t;
                        f.rank = m_path;
                    }
                }
            m_path.back().first = true;
            walk(c);
            m_path.pop_back();
        }
    }
    std::vector<std::pair<bool, int>> m_path;
    QHash<QString, Found> m_found;
};

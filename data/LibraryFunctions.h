#pragma once
// Functions of a shared library that is loaded on the first use of what needs it instead of at
// every start of the program, looked up by name with the types of their declarations.
#include <QLibrary>
#include <QString>

class LibraryFunctions {
public:
    // Loads lib<name>.so.<version> (or finds it already loaded).
    LibraryFunctions(const QString &name, const QString &version)
        : m_library(name, version)
    {
        m_complete = m_library.load();
    }

    // Sets function to the library's function of that name (null when it is missing).
    template <typename Function>
    void find(Function &function, const char *name)
    {
        function = m_complete ? reinterpret_cast<Function>(m_library.resolve(name)) : nullptr;
        m_complete = m_complete && function;
    }

    // Whether the library was loaded and every function asked for was found.
    bool complete() const { return m_complete; }

private:
    QLibrary m_library; // not unloaded when it goes: the functions found stay usable
    bool m_complete = false;
};

#pragma once
// Functions of a shared library that is loaded on the first use of what needs it instead of at
// every start of the program, looked up by name with the types of their declarations.
#include <QLibrary>
#include <QString>

// A library's file on each platform: lib<name>.so.<version> on Linux, its own DLL name on Windows
// (as its Windows build names it: sqlite3.dll, libpq.dll, libxlsxwriter.dll, libminizip-1.dll).
struct LibraryName {
    QString name;    // "pq"
    QString version; // "5"
    QString windowsFile;

    // The file this platform loads, as a message names it.
    QString file() const
    {
#ifdef Q_OS_WIN
        return windowsFile;
#else
        return QStringLiteral("lib%1.so.%2").arg(name, version);
#endif
    }
};

class LibraryFunctions {
public:
    // Loads the library (or finds it already loaded).
    explicit LibraryFunctions(const LibraryName &library)
#ifdef Q_OS_WIN
        : m_library(library.windowsFile)
#else
        : m_library(library.name, library.version)
#endif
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

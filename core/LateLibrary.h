#pragma once
// A C library bound at its first use instead of when the program starts. The
// login window needs neither the ODBC driver manager nor the zip reader, and
// loading them with everything they pull in lengthens every start.
//
//     struct TApi { decltype(&::SQLFetch) Fetch = nullptr; };
//     void bind(TLateLibrary& lib, TApi& api) { lib.Bind(api.Fetch, "SQLFetch"); }
//     const TApi* api = BindLate<TApi>(QStringLiteral("odbc"), 2, bind, &reason); // libodbc.so.2
//
// The library stays loaded for the rest of the run.

#include <QLibrary>
#include <QString>
#include <QStringList>

class TLateLibrary
{
public:
    // The library by its base name and, where the system numbers its
    // libraries, the major version.
    TLateLibrary(const QString& name, int version);

    // Sets target to the function named (null when the library or the
    // function is missing, which Ok() then reports).
    template <typename F>
    void Bind(F& target, const char* symbol)
    {
        target = m_loaded ? reinterpret_cast<F>(m_library.resolve(symbol)) : nullptr;
        if (m_loaded && !target)
            m_missing << QString::fromLatin1(symbol);
    }

    // True when the library loaded and every function bound so far was found.
    bool Ok() const { return m_loaded && m_missing.isEmpty(); }
    QString ErrorString() const;

private:
    QLibrary m_library;
    bool m_loaded = false;
    QStringList m_missing;
};

// The table of a library's functions, bound once, at the first call, by
// bindAll; null (with the reason) when the library or one of them is missing.
template <typename Api>
const Api* BindLate(const QString& name, int version, void (*bindAll)(TLateLibrary& lib, Api& api),
                    QString* reason = nullptr)
{
    static QString failure;
    static const Api* api = [&]() -> const Api* {
        static Api table;
        TLateLibrary lib(name, version);
        bindAll(lib, table);
        if (lib.Ok())
            return &table;
        failure = lib.ErrorString();
        return nullptr;
    }();
    if (!api && reason)
        *reason = failure;
    return api;
}

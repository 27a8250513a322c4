// A folder's cache database as the tests see it from outside: its rows read straight from
// SQLite, and a second process that holds a transaction on it until the test lets it go
// (the lock that another instance of the program holds).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

// Rows of one query, each as its columns joined by '|' ("name|id|value", "name|time").
inline std::multiset<std::string> DatabaseRows(std::string const& sDb, char const* pszSql)
{
    std::multiset<std::string> out;
    sqlite3* pDb = nullptr;
    EXPECT_EQ(sqlite3_open_v2(sDb.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* p = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(pDb, pszSql, -1, &p, nullptr), SQLITE_OK);
    while (p && sqlite3_step(p) == SQLITE_ROW)
    {
        std::string s;
        for (int i = 0; i < sqlite3_column_count(p); ++i)
        {
            unsigned char const* psz = sqlite3_column_text(p, i);
            s += (i ? "|" : "") + std::string(psz ? reinterpret_cast<char const*>(psz) : "");
        }
        out.insert(s);
    }
    sqlite3_finalize(p);
    sqlite3_close(pDb);
    return out;
}

class CLockHolder
{
public:
    // pszBegin: "BEGIN IMMEDIATE" holds the write lock, "BEGIN EXCLUSIVE" keeps readers out
    // too.
    explicit CLockHolder(std::string const& sDb, char const* pszBegin = "BEGIN IMMEDIATE")
    {
        int aiReady[2], aiRelease[2];
        if (::pipe(aiReady) != 0)
            return;
        if (::pipe(aiRelease) != 0)
        {
            ::close(aiReady[0]);
            ::close(aiReady[1]);
            return;
        }
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::close(aiReady[0]);
            ::close(aiRelease[1]);
            sqlite3* pDb = nullptr;
            int iExit = 1;
            if (sqlite3_open(sDb.c_str(), &pDb) == SQLITE_OK &&
                sqlite3_exec(pDb, pszBegin, nullptr, nullptr, nullptr) == SQLITE_OK)
            {
                char c = 'r';
                if (::write(aiReady[1], &c, 1) == 1 && ::read(aiRelease[0], &c, 1) >= 0)
                    iExit =
                        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2;
            }
            sqlite3_close(pDb);
            ::_exit(iExit);
        }
        ::close(aiReady[1]);
        ::close(aiRelease[0]);
        m_iRelease = aiRelease[1];
        char c = 0;
        m_fHeld = m_Pid > 0 && ::read(aiReady[0], &c, 1) == 1;
        ::close(aiReady[0]);
    }
    ~CLockHolder() { Release(); }
    CLockHolder(CLockHolder const&) = delete;
    CLockHolder& operator=(CLockHolder const&) = delete;

    bool IsHeld() const { return m_fHeld; }
    // Lets the child commit and waits for it to end.
    void Release()
    {
        if (m_iRelease >= 0)
            ::close(m_iRelease);
        m_iRelease = -1;
        if (m_Pid > 0)
        {
            int iStatus = 0;
            ::waitpid(m_Pid, &iStatus, 0);
            m_iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        }
        m_Pid = -1;
    }
    int m_iExit = -1;

private:
    pid_t m_Pid = -1;
    int m_iRelease = -1;
    bool m_fHeld = false;
};

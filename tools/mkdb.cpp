// Builds a database file from an SQL script: tlmkdb script.sql out.mdb [admin-password]
// The file is made under a temporary name and renamed, so a failed build never leaves a half database.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

static std::string SqlQuoted(const std::string& s)
{
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tlmkdb script.sql out.mdb [admin-password]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tlmkdb: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string sql = ss.str();
    const std::string marker = "@ADMIN_PASSWORD@";
    const std::string password = SqlQuoted(argc > 3 ? argv[3] : "");
    for (auto pos = sql.find(marker); pos != std::string::npos; pos = sql.find(marker, pos + password.size()))
        sql.replace(pos, marker.size(), password);

    const std::string target = argv[2];
    const std::string temp = target + ".new";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "tlmkdb: cannot create %s\n", temp.c_str());
        return 1;
    }
    char* err = nullptr;
    // COMMIT on a line of its own, so a closing line comment of the script cannot swallow it.
    const std::string script = "PRAGMA journal_mode=DELETE; BEGIN;" + sql + "\nCOMMIT;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    // A script that never lets the COMMIT run (an unclosed comment) would otherwise leave an empty
    // database that looks built.
    const char* problem = rc != SQLITE_OK            ? (err ? err : "failed")
                          : !sqlite3_get_autocommit(db) ? "the script does not end (an unclosed comment?)"
                                                        : nullptr;
    if (problem) {
        std::fprintf(stderr, "tlmkdb: %s\n", problem);
        sqlite3_free(err);
        sqlite3_close(db);
        std::remove(temp.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "tlmkdb: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sqlite_tool.h"
#include "platform/lua/class.h"
#include "platform/lua/value.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {

// Script values as statement parameters: nil, integers, numbers, strings; booleans as 1 and 0.
std::vector<SqlValue> Parameters(const std::optional<std::vector<scriptbind::Value>>& values) {
    std::vector<SqlValue> out;
    if (!values) return out;
    for (const auto& v : *values) {
        if (v.IsNil())
            out.emplace_back(std::monostate{});
        else if (auto* i = v.As<lua_Integer>())
            out.emplace_back(static_cast<int64_t>(*i));
        else if (auto* d = v.As<double>())
            out.emplace_back(*d);
        else if (auto* s = v.As<std::string>())
            out.emplace_back(*s);
        else if (auto* b = v.As<bool>())
            out.emplace_back(static_cast<int64_t>(*b ? 1 : 0));
        else
            throw std::invalid_argument(
                "SqliteTool: a statement parameter must be nil, a number, a string or a boolean");
    }
    return out;
}

}  // namespace

// Scripts own the tools they make; a query's rows come back as a reader. The reader is no class
// of the registry, so it has no script name; the reader a query gives still answers its reads.
void BindSqliteTool(lua_State* L) {
    scriptbind::Class<SqliteReader>(L)
        .Method("Read", &SqliteReader::Read)
        .Method("IsNull", &SqliteReader::IsNull)
        .Method("GetString", &SqliteReader::GetString)
        .Method("GetInt64", &SqliteReader::GetInt64)
        .Method("Close", &SqliteReader::Close)
        .Method("IsClosed", &SqliteReader::IsClosed);
    scriptbind::Class<SqliteTool>(L, "GameClient.SqliteTool")
        .Function("New", [] { return std::make_shared<SqliteTool>(); })
        .Function("ConnectionString", &SqliteTool::ConnectionString)
        .Method("OpenDB", &SqliteTool::OpenDB)
        .Method("IsOpen", &SqliteTool::IsOpen)
        .Method("ExecuteCmd",
                [](SqliteTool& tool, const std::string& sql, std::optional<std::vector<scriptbind::Value>> params) {
                    return tool.ExecuteCmd(sql, Parameters(params));
                })
        .Method("ExecuteQuery",
                [](SqliteTool& tool, const std::string& sql, std::optional<std::vector<scriptbind::Value>> params) {
                    return tool.ExecuteQuery(sql, Parameters(params));
                })
        .Method("CloseDB", &SqliteTool::CloseDB);
}

}  // namespace GameClient

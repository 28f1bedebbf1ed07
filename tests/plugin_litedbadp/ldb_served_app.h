// The served application of the local-database adapter's tests and benchmark: a
// start document whose "ldb" protocol reaches a SQLite file through the ODBC adapter,
// its forms from the group "app" and its service documents from the group "sales"
// (kept in the cache for good), and the data group "db" of the scheme alone.
#pragma once

#include <string>

inline std::string LdbStartDocument(const std::string& database) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="ldb" Title="Ldb" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain">
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel="none" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
    <AppGroup Prefix="sales" Version="1.0" CacheLevel="static" Ext="xml">
      <Script Prefix="sales" Url="${ORIGIN}/svc/" Version="1.0"/>
    </AppGroup>
    <DataGroup Prefix="db" Url="ldb://" Version="1.0" CacheLevel="none" Ext="dat"/>
  </AppGroups>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
    <Protocol Id="ldb" Name="XeLiteDBAdp" Module="XeLiteDBAdp" Driver_ID="odbc"
        Driver_Name="DbLinkOdbc" Driver_Ver="10000" ConnectionString="Driver=SQLite3;Database=)" +
           database + R"(;PWD=secret;"/>
  </Protocols>
</ConnectGroup>
)";
}

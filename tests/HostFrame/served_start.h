// The start document of an application served over loopback: one application group
// on the server's own folder, the HTTP adapter, "form.xml" as its first form, with
// the group's further attributes and its menu as given.
#pragma once

#include <string>

inline std::string ServedStart(const std::string& groupAttributes, const std::string& menu) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="run" Title="Run" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain")" +
           groupAttributes + R"(>
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel="none" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
  </AppGroups>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
  </Protocols>
  )" + menu +
           R"(
</ConnectGroup>
)";
}

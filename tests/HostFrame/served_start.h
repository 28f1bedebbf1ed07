// The start document of an application whose forms the loopback server serves from
// its folder ("app::" names them, over the HTTP adapter); the connection group takes
// the attributes and elements a test adds.
#pragma once

#include <string>

inline std::string ServedStartDocument(const std::string& groupAttributes,
                                       const std::string& elements) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="run" Title="Run" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain" )" +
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
)" + elements +
           "</ConnectGroup>\n";
}

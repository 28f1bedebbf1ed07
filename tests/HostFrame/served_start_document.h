// The start document of an application served over loopback, as the desktop
// program's tests and benchmarks serve one.
#pragma once

#include <string>

// A start document of one application group served from the folder, its forms
// "app::name.xml": attributes go on the connection group, elements after the
// protocols.
inline std::string ServedStartDocument(const std::string& attributes = "", const std::string& elements = "",
                                       const std::string& cacheLevel = "none") {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="run" Title="Run" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain" )" +
           attributes + R"(>
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel=")" + cacheLevel + R"(" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
  </AppGroups>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
  </Protocols>
)" + elements + R"(
</ConnectGroup>
)";
}

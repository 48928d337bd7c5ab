# The demo: written against <windows.h>, <d3d9.h> and <d3dx9.h> only. Everything but the
# entry point is one static library so tests can link it against recording fakes of the
# platform; the executable adds WinMain, the platform's entry point and the real libraries.
set(LUMAVEIL_WINMAIN_SOURCE ${CMAKE_SOURCE_DIR}/app/main.cpp)
file(GLOB LUMAVEIL_DEMO_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/gfx/*.cpp ${CMAKE_SOURCE_DIR}/scene/*.cpp
     ${CMAKE_SOURCE_DIR}/render/*.cpp ${CMAKE_SOURCE_DIR}/timing/*.cpp)
list(REMOVE_ITEM LUMAVEIL_DEMO_SOURCES ${LUMAVEIL_WINMAIN_SOURCE})
add_library(lumaveil_demo STATIC ${LUMAVEIL_DEMO_SOURCES})
target_include_directories(lumaveil_demo PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumaveil_demo PUBLIC platform_headers)
# Single precision as written: no contraction into fused multiply-adds.
target_compile_options(lumaveil_demo PRIVATE -ffp-contract=off)

add_executable(lumaveil ${LUMAVEIL_WINMAIN_SOURCE})
target_link_libraries(lumaveil PRIVATE lumaveil_demo win32_entry d3dx9 d3d9 win32)

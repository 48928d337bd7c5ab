# Runs the colour-map generator into SCRATCH and fails unless the result equals CHECKED_IN.
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lumaveil-colormap failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH} ${CHECKED_IN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "content/color_map.dds is out of date: run lumaveil-colormap content/color_map.dds")
endif()

# One manual page from its scdoc source, and the same gzipped (without a time stamp, so that
# the same source gives the same file).
#   cmake -DSCDOC=... -DGZIP=... -DSOURCE=NAME.N.scd -DPAGE=OUT/NAME.N -DEPOCH=SECONDS -P man_page.cmake
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
execute_process(COMMAND ${GZIP} -9n -c ${PAGE} OUTPUT_FILE ${PAGE}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()

# Run by CPack after it made the .deb: the archive's members (debian-binary, control.tar.gz,
# data.tar.gz) are stamped with the modes of the files CPack wrote them from, which the
# builder's umask decides. dpkg-deb writes 100644 for each; so does this, so that the same
# sources make the same package under any umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${deb} size)
  # "!<arch>\n", then per member a 60-byte header (its mode at byte 40, 8 wide, its size at 48,
  # 10 wide) and its data, padded to an even length.
  set(at 8)
  while(at LESS size)
    file(READ ${deb} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: not an ar archive at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(
      COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none" sh
              ${deb} ${mode_at}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${deb}: cannot write the mode of the member at byte ${at}")
    endif()
    math(EXPR at "${at} + 60 + ${length} + (${length} % 2)")
  endwhile()
endforeach()

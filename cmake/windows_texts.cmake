# The text files of the Windows package as Windows programs read them,
# made from the files they come from, never kept by hand:
#   kestron_crlf_text(SOURCE TARGET)     the file with CR LF line ends (the
#                                        licences, which Notepad before
#                                        Windows 10 shows on one line else)
#   kestron_utf8_manual(SOURCE TARGET)   the code page 437 manual in UTF-8
#                                        with a byte order mark, so that
#                                        Notepad and every editor show its
#                                        accents and line drawing right
# The manual is translated by the table the program's /U uses (the glyphs
# of src/output/code_page_437.cc), so both read the same characters.
#
# As a script it makes one of them:
#   cmake -DSOURCE=<file> -DTARGET=<file> -DKIND=crlf|utf8 -P windows_texts.cmake

set(KESTRON_GLYPH_TABLE ${CMAKE_CURRENT_LIST_DIR}/../src/output/code_page_437.cc)

# file(READ) leaves out the CR of every CR LF, so a text read has LF line
# ends, whichever it had.
function(kestron_crlf_text source target)
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endfunction()

# The UTF-8 bytes of the code point `value` (below U+10000), as a string.
function(kestron_utf8_of value out)
  if(value LESS 128)
    string(ASCII ${value} bytes)
  elseif(value LESS 2048)
    math(EXPR lead "0xC0 | (${value} >> 6)")
    math(EXPR last "0x80 | (${value} & 0x3F)")
    string(ASCII ${lead} ${last} bytes)
  else()
    math(EXPR lead "0xE0 | (${value} >> 12)")
    math(EXPR middle "0x80 | ((${value} >> 6) & 0x3F)")
    math(EXPR last "0x80 | (${value} & 0x3F)")
    string(ASCII ${lead} ${middle} ${last} bytes)
  endif()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

function(kestron_utf8_manual source target)
  file(READ ${KESTRON_GLYPH_TABLE} table)
  string(REGEX MATCH "kGlyphs = {[^}]*}" table "${table}")
  string(REGEX REPLACE "//[^\n]*" "" table "${table}")
  string(REGEX MATCHALL "0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]" glyphs "${table}")
  list(LENGTH glyphs count)
  if(NOT count EQUAL 128)
    message(FATAL_ERROR "${KESTRON_GLYPH_TABLE}: ${count} glyphs found, not 128")
  endif()
  file(READ ${source} text)
  # The manual's line ends are CR LF, each of which the read made LF; one
  # without its CR would get it.
  file(READ ${source} bytes HEX)
  string(LENGTH "${bytes}" hexDigits)
  string(LENGTH "${text}" length)
  string(REGEX MATCHALL "\n" lineEnds "${text}")
  list(LENGTH lineEnds lines)
  math(EXPR expected "2 * (${length} + ${lines})")
  if(NOT hexDigits EQUAL expected)
    message(FATAL_ERROR "${source} has a line end that is not CR LF")
  endif()
  # Each byte from 128 on is first replaced by a mark that holds only
  # ASCII, then the marks by the UTF-8 bytes: a byte of an inserted
  # character is never taken for one still to translate.
  string(ASCII 1 mark)
  string(FIND "${text}" "${mark}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${source} holds a byte 1, which the translation uses")
  endif()
  foreach(byte RANGE 128 255)
    string(ASCII ${byte} character)
    string(REPLACE "${character}" "${mark}${byte}${mark}" text "${text}")
  endforeach()
  set(index 0)
  foreach(glyph IN LISTS glyphs)
    math(EXPR byte "128 + ${index}")
    math(EXPR value "${glyph}")
    kestron_utf8_of(${value} bytes)
    string(REPLACE "${mark}${byte}${mark}" "${bytes}" text "${text}")
    math(EXPR index "${index} + 1")
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byteOrderMark)
  file(WRITE ${target} "${byteOrderMark}${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(KIND STREQUAL "crlf")
    kestron_crlf_text(${SOURCE} ${TARGET})
  elseif(KIND STREQUAL "utf8")
    kestron_utf8_manual(${SOURCE} ${TARGET})
  else()
    message(FATAL_ERROR "KIND must be crlf or utf8")
  endif()
endif()

# A component class that leaves out its kind line, or names a base that is not its nearest one
# with a kind, fails to compile with a message that says so; the same classes with their lines
# compile. Compiles small files against the engine's entity.h:
#   cmake -DCXX=<compiler> -DREPO=<repo> -DWORK=<scratch folder> -P kind_check_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(family "#include \"platform/entity.h\"
namespace salvo {
struct Shape : Component {
    SALVO_KIND(Shape, Component);
};
SALVO_DEFINE_KIND(Shape);
struct Round : Shape {
    SALVO_KIND(Round, Shape);
};
SALVO_DEFINE_KIND(Round);
")

# Compiles the family above with `code` after it: it must compile when `expected` is empty, and
# otherwise fail with `expected` in its messages.
function(expect name code expected)
  file(WRITE "${WORK}/probe.cpp" "${family}${code}\n}  // namespace salvo\n")
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only "-I${REPO}" "${WORK}/probe.cpp" RESULT_VARIABLE failed
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(failed)
      message(FATAL_ERROR "${name}: did not compile:\n${out}${err}")
    endif()
  elseif(NOT failed)
    message(FATAL_ERROR "${name}: compiled")
  else()
    string(FIND "${out}${err}" "${expected}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: the error does not say \"${expected}\":\n${out}${err}")
    endif()
  endif()
endfunction()

set(lookup "Ball* Find(Entity& e) { return e.GetComponent<Ball>(); }")
set(no_line "this class declares no kind of its own")
set(wrong_base "names a Base that is not its nearest base with a kind")
expect("with its lines" "struct Ball : Round { SALVO_KIND(Ball, Round); }; SALVO_DEFINE_KIND(Ball); ${lookup}" "")
expect("no line, added" "struct Ball : Round {}; void Add(Entity& e) { e.AddComponent<Ball>(); }" "${no_line}")
expect("no line, looked up" "struct Ball : Round {}; ${lookup}" "${no_line}")
expect("a farther base" "struct Ball : Round { SALVO_KIND(Ball, Shape); }; SALVO_DEFINE_KIND(Ball);" "${wrong_base}")
expect("not a base" "struct Ball : Shape { SALVO_KIND(Ball, Round); }; SALVO_DEFINE_KIND(Ball);" "${wrong_base}")
file(REMOVE_RECURSE "${WORK}")

// The cause carried by the class-library exception of type E that call
// throws, or -1 when it throws none.
#pragma once

template <class E, class Call>
int thrownCause(Call call) {
  try {
    call();
  } catch (E* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

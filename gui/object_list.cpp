/*
 * Tears down heap objects and keeps the linked list that owns its nodes; Done and the destructor
 * both free nodes through Dispose.
 */
#include "gui/object_list.h"

#include "platform/heap.h"

namespace gui {

void Dispose(BaseObject* object) {
  if (object == nullptr) return;
  object->Done();
  // The block starts at the most derived object.
  void* block = dynamic_cast<void*>(object);
  object->~BaseObject();
  platform::HeapFree(block);
}

// Done leaves head null, so running it again here after an explicit Done frees nothing twice.
ObjectList::~ObjectList() { ObjectList::Done(); }

void ObjectList::Done() {
  ListNode* node = head;
  while (node != nullptr) {
    // Read before Dispose, which frees the node holding the link.
    ListNode* following = node->next;
    Dispose(node);
    node = following;
  }
  head = nullptr;
  count = 0;
}

void ObjectList::Append(ListNode* node) {
  if (node == nullptr) return;
  node->next = nullptr;
  ListNode* last = Last();
  if (last == nullptr) {
    head = node;
  } else {
    last->next = node;
  }
  count = static_cast<std::uint16_t>(count + 1);
}

ListNode* ObjectList::Last() const {
  ListNode* node = head;
  if (node == nullptr) return nullptr;
  while (node->next != nullptr) node = node->next;
  return node;
}

}  // namespace gui

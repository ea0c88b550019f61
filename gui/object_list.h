#pragma once
// The root of the object family and the singly linked list that holds
// widgets and list items. Objects live in blocks of the platform heap
// (platform::HeapNew); Dispose runs an object's Done and frees its block.
#include <cstdint>

namespace gui {

class BaseObject {
 public:
  BaseObject() = default;
  BaseObject(const BaseObject&) = delete;
  BaseObject& operator=(const BaseObject&) = delete;
  virtual ~BaseObject() = default;
  // Releases what the object holds; the memory itself goes with Dispose.
  virtual void Done() {}
};

// Done, then the object's heap block is freed. Null is ignored. Only for
// objects made with platform::HeapNew.
void Dispose(BaseObject* object);

class ListNode : public BaseObject {
 public:
  ListNode* next = nullptr;
};

class ObjectList : public BaseObject {
 public:
  ObjectList() = default;
  // A list that was never given its Done still frees its nodes.
  ~ObjectList() override;

  // Disposes of every node (its Done, then its block), leaving the list empty.
  void Done() override;
  std::uint16_t Count() const { return count; }
  // A null node is ignored; otherwise it becomes the last one.
  void Append(ListNode* node);
  ListNode* First() const { return head; }
  ListNode* Last() const;
  static ListNode* Next(const ListNode* node) { return node == nullptr ? nullptr : node->next; }

  ListNode* head = nullptr;
  std::uint16_t count = 0;
};

}  // namespace gui

// The root of the layer engine's object tree: engine objects with a unique name, an owner and a
// position in the owner's list, their life-cycle steps, copying, z-order moves, the object list, and
// the class registry that turns XML element names back into objects.
//
// Engine objects are made only by the class's static Create(Owner), which builds the C++ object and
// then runs Attach, Construct and AfterConstruct (AfterConstruct also when Construct throws, after
// which the object is freed and the exception passed on). They are freed only by Free(), which runs
// BeforeDestruct, Destruct and Detach (Detach also when Destruct throws) before the memory goes.
// Every class of the tree carries PLX_OBJECT_CLASS(ClassName) at the top of its body.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TPlxObject;
class TPlxObjectList;

// Declares the class name, the factory Create(Owner), the virtual copy factory NewInstance and the
// protected constructor and destructor that keep every other way of making or freeing objects shut.
#define PLX_OBJECT_CLASS(Name)                                                                     \
public:                                                                                            \
  static QString StaticClassName() { return QStringLiteral(#Name); }                              \
  QString ClassName() const override { return StaticClassName(); }                               \
  static Name* Create(TPlxObject* AOwner) { return TPlxObject::CreateObject<Name>(AOwner); }      \
  static TPlxObject* CreateInstance(TPlxObject* AOwner) { return Create(AOwner); }                \
  TPlxObject* NewInstance(TPlxObject* AOwner) const override { return Create(AOwner); }           \
                                                                                                   \
protected:                                                                                         \
  friend class TPlxObject;                                                                         \
  Name() = default;                                                                                \
  ~Name() override = default;                                                                      \
                                                                                                   \
private:

class TPlxObject {
public:
  TPlxObject(const TPlxObject&) = delete;
  TPlxObject& operator=(const TPlxObject&) = delete;

  static QString StaticClassName() { return QStringLiteral("TPlxObject"); }
  virtual QString ClassName() const { return StaticClassName(); }
  static TPlxObject* Create(TPlxObject* AOwner) { return CreateObject<TPlxObject>(AOwner); }
  static TPlxObject* CreateInstance(TPlxObject* AOwner) { return Create(AOwner); }
  // A new object of this object's own class with the given owner (used to copy list items).
  virtual TPlxObject* NewInstance(TPlxObject* AOwner) const { return Create(AOwner); }

  // Runs the destruction steps and frees the object.
  void Free();

  // The class name, "_" and a process-wide running number ("TPlxLayerText_17").
  const QString& UniqueName() const { return mUniqueName; }
  void SetUniqueName(const QString& Value) { mUniqueName = Value; }
  // Setting the owner only stores the reference; it moves the object between no lists.
  TPlxObject* Owner() const { return mOwner; }
  void SetOwner(TPlxObject* Value) { mOwner = Value; }

  // Position in the owner's list, -1 when the owner is no list or does not hold the object.
  int32_t Index() const { return GetIndex(); }
  virtual int32_t GetIndex() const;
  virtual void SetIndex(int32_t Value);
  // The deleted flag: a deleted object stays in its list, hidden, so that undo can restore it.
  bool Delete() const { return GetDelete(); }
  virtual bool GetDelete() const { return false; }
  virtual void SetDelete(bool Value);

  // Copies From into this object. Target, when given, limits the copy to the levels of the class
  // tree that Target's class also has.
  virtual void Assign(TPlxObject* From, TPlxObject* Target = nullptr);

  // Z-order within the owner's list; deleted neighbours count as absent.
  bool IsFront() const;
  bool IsBack() const;
  void ToFront();
  void ToBack();
  void ToUp();
  void ToDown();

  // A token that expires when the object is freed, so that holders of plain pointers (the history's
  // notes) can tell whether the object still exists.
  std::weak_ptr<const void> AliveToken() const;

protected:
  TPlxObject() = default;
  virtual ~TPlxObject() = default;

  // Builds an object of class T and runs the creation steps.
  template <class T>
  static T* CreateObject(TPlxObject* AOwner) {
    T* object = new T();
    object->RunCreate(AOwner);
    return object;
  }

  // Creation steps: Attach joins the owner's list, Construct builds members and sets defaults.
  virtual void Attach();
  virtual void Construct() {}
  virtual void AfterConstruct() {}
  // Destruction steps: Destruct frees members, Detach leaves the owner's list.
  virtual void BeforeDestruct() {}
  virtual void Destruct() {}
  virtual void Detach();

  // Copy steps; each class's DoAssign calls the inherited one first and copies its own fields only
  // when From (and Target, when given) is of its class.
  virtual void BeforeAssign(TPlxObject* From, TPlxObject* Target);
  virtual void DoAssign(TPlxObject* From, TPlxObject* Target);
  virtual void AfterAssign(TPlxObject* From, TPlxObject* Target);

  virtual void DoSetIndex(int32_t Value, int32_t Old);
  virtual void DoSetDelete(bool Value, bool Old);

  // The owner when it is a list.
  TPlxObjectList* OwnerList() const;

  // True when Object is nil or an instance of T: the test each copy level makes on Target.
  template <class T>
  static bool TargetAccepts(const TPlxObject* Object) {
    return Object == nullptr || dynamic_cast<const T*>(Object) != nullptr;
  }

private:
  void RunCreate(TPlxObject* AOwner);

  QString mUniqueName;
  TPlxObject* mOwner = nullptr;
  mutable std::shared_ptr<const int> mAlive;
};

class TPlxObjectList : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxObjectList)

public:
  // The items in order. The list owns the items whose Owner it is: it frees them in Clear(true) and
  // when it is freed itself. Lists that only gather objects owned elsewhere are emptied with Clear(false).
  const std::vector<TPlxObject*>& Items() const { return mItems; }
  int32_t Count() const { return GetCount(); }
  int32_t GetCount() const { return static_cast<int32_t>(mItems.size()); }
  // The item at Index, nil outside the list.
  TPlxObject* Item(int32_t Index) const;
  // The number of items that are not deleted.
  int32_t ValidCount() const { return GetValidCount(); }
  int32_t GetValidCount() const;

  // Appends Item (nil is ignored) and returns its position.
  int32_t Add(TPlxObject* Item);
  // Removes the first occurrence of Item without freeing it.
  void Remove(TPlxObject* Item);
  // Moves Item to position Index (held inside the list).
  void Move(TPlxObject* Item, int32_t Index);
  int32_t IndexOf(const TPlxObject* Item) const;
  // Empties the list from the last item to the first, freeing each item once when FreeItems is set.
  void Clear(bool FreeItems);

  // The first item that is a T or derives from it.
  template <class T>
  T* FindIs() const {
    for (TPlxObject* item : mItems)
      if (auto* found = dynamic_cast<T*>(item)) return found;
    return nullptr;
  }

  // Orders the items from the topmost to the bottommost in their own owners' lists (descending Index,
  // equal positions keeping their order).
  void Sort();
  // 0 when either object is nil or both are the same, else -1 when A's Index is greater than B's and 1
  // otherwise (never 0 for two distinct objects, so no ordering for a sort: Sort compares Index itself).
  static int CompareByIndex(const TPlxObject* A, const TPlxObject* B);

protected:
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;

private:
  std::vector<TPlxObject*> mItems;
};

// The class registry: class names mapped to factories, in registration order. A class registered
// without a factory (the history's classes, which are no engine objects) is found by name but cannot
// be created.
using TPlxClassFactory = TPlxObject* (*)(TPlxObject* Owner);

struct TPlxClassInfo {
  QString ClassName;
  TPlxClassFactory Create = nullptr;
};

// Appends a class to the registry and returns its position; a class registered twice is there twice.
int32_t RegisterPlxClass(const QString& ClassName, TPlxClassFactory Factory);
template <class T>
int32_t RegisterPlxClass() {
  return RegisterPlxClass(T::StaticClassName(), &T::CreateInstance);
}
// The first registered class whose name equals ClassName exactly (letter case included), or nil.
const TPlxClassInfo* FindPlxClass(const QString& ClassName);

// Starts the layer engine: empties the class registry, resets the unique-name counter (the next object
// is number 1), lets every engine module register its classes and makes the engine-wide objects: the
// library folders (PlxManager) and the language table (PlxLanguage, the first object of the run).
// Called once at program start before any document is made; the registry is only read afterwards,
// from any thread. Calling it again starts the engine afresh.
void InitPlxEngine();
// Frees the engine-wide objects and empties the class registry at program end.
void FinalizePlxEngine();

// The registration routines of the engine modules, in the order InitPlxEngine calls them.
void RegisterPlxObjectClasses();
void RegisterPlxObjectExClasses();
void RegisterPlxHistoryClasses();
void RegisterPlxGraphicClasses();
void RegisterPlxGraphicExClasses();
void RegisterPlxGradientClasses();
void RegisterPlxImageClasses();
void RegisterPlxEffectClasses();
void RegisterPlxFilterClasses();
void RegisterPlxCollectionClasses();
void RegisterPlxTextClasses();
void RegisterPlxFillClasses();
void RegisterPlxStrokeClasses();
void RegisterPlxFormatClasses();
void RegisterPlxPackedClasses();
void RegisterPlxIniClasses();
void RegisterPlxLangClasses();
void RegisterPlxGridClasses();
void RegisterPlxLayerClasses();
void RegisterPlxViewClasses();
void RegisterPlxLayerShapeClasses();
void RegisterPlxPageClasses();

// IPooling: what an element of a Pooling<T> offers. The pool only reads IsUsing(); the element sets it
// in OnCollect() and clears it in OnRelease().
#pragma once

#include <string>

namespace Quarvel {

class IPooling {
  public:
    virtual ~IPooling() = default;

    virtual std::string ObjectName() const = 0;
    virtual bool IsUsing() const = 0;
    virtual void SetIsUsing(bool value) = 0;
    virtual void OnCollect() = 0;  // taken into use
    virtual void OnRelease() = 0;  // given back
};

}  // namespace Quarvel
